#include "Application.h"

#include "platform/Paths.h"

#include <QMessageBox>
#include <exception>

TarmonApplication::TarmonApplication(int &argc, char **argv) : QApplication(argc, argv) {}

bool TarmonApplication::notify(QObject *receiver, QEvent *event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception &e) {
        ShowException(QString::fromUtf8(e.what()));
    } catch (...) {
        ShowException(QStringLiteral("Unknown error"));
    }
    return false;
}

void TarmonApplication::ShowException(const QString &text)
{
    QMessageBox::critical(nullptr, Paths::AppTitle(), text);
}
