#pragma once

#include <QMessageBox>
#include <functional>

// Every message box a feature shows goes through Show, so a test can answer it instead of a user.
namespace MessageBoxes {
struct Request {
    QMessageBox::Icon icon;
    QString caption, text;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
};
using Handler = std::function<QMessageBox::StandardButton(QWidget *parent, const Request &request)>;

// The caption defaults to the program's title, as the platform's plain message box has it.
QMessageBox::StandardButton Show(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                 QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                 const QString &caption = QString(),
                                 QMessageBox::StandardButton defaultButton = QMessageBox::NoButton);
// An empty handler brings the real boxes back.
void SetHandler(Handler handler);
} // namespace MessageBoxes
