#include "MessageBoxes.h"

#include "platform/Paths.h"

namespace MessageBoxes {
namespace {
Handler &handler()
{
    static Handler current;
    return current;
}
} // namespace

QMessageBox::StandardButton Show(QWidget *parent, QMessageBox::Icon icon, const QString &text,
                                 QMessageBox::StandardButtons buttons, const QString &caption)
{
    const Request request{icon, caption.isEmpty() ? Paths::AppTitle() : caption, text, buttons};
    if (handler())
        return handler()(parent, request);
    QMessageBox box(request.icon, request.caption, request.text, request.buttons, parent);
    return QMessageBox::StandardButton(box.exec());
}

void SetHandler(Handler h)
{
    handler() = std::move(h);
}
} // namespace MessageBoxes
