/*
 * Catches exceptions where Qt hands each event to its receiver, because they must not pass through
 * Qt's event loop. The failed event is reported as not handled. Its error text goes to a modal
 * box, or to standard error on the offscreen and minimal platforms, where nobody could close a
 * box.
 */
#include "Application.h"

#include "platform/Paths.h"

#include <QMessageBox>
#include <cstdio>
#include <exception>

namespace {
// Offscreen and minimal platforms have no screen anyone looks at: a message box would wait for ever.
bool hasVisibleScreen()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}
} // namespace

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
    if (hasVisibleScreen())
        QMessageBox::critical(nullptr, Paths::AppTitle(), text);
    else
        std::fprintf(stderr, "%s: %s\n", qPrintable(Paths::AppTitle()), qPrintable(text));
}
