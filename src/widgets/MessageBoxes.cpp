/*
 * Packs the arguments into one Request and hands it to the installed handler, or shows a modal
 * QMessageBox when there is none; either way the chosen button is returned.
 */
#include "MessageBoxes.h"

#include "platform/Paths.h"

namespace MessageBoxes {
namespace {
Handler &handler()
{
    // Made on first use, so SetHandler works even during static initialisation.
    static Handler current;
    return current;
}
} // namespace

QMessageBox::StandardButton Show(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                 QMessageBox::StandardButtons buttons, const QString &caption,
                                 QMessageBox::StandardButton defaultButton)
{
    const Request request{icon, caption.isEmpty() ? Paths::AppTitle() : caption, text, buttons, defaultButton};
    if (handler())
        return handler()(parent, request);
    QMessageBox box(request.icon, request.caption, request.text, request.buttons, parent);
    // Left unset, QMessageBox picks the default itself.
    if (request.defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(request.defaultButton);
    return QMessageBox::StandardButton(box.exec());
}

void SetHandler(Handler h)
{
    handler() = std::move(h);
}
} // namespace MessageBoxes
