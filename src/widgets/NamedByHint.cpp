/*
 * Copies a control's tooltip into its accessible name, once at the start and again at each tooltip
 * change event.
 */
#include "NamedByHint.h"

#include <QEvent>

namespace {

class HintNamer final : public QObject {
public:
    explicit HintNamer(QWidget *control) : QObject(control) { control->installEventFilter(this); }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::ToolTipChange)
            name(static_cast<QWidget *>(watched));
        // The event is only watched, so the control still gets it.
        return false;
    }
    static void name(QWidget *control) { control->setAccessibleName(control->toolTip()); }
};

} // namespace

void NameByHint(QWidget *control)
{
    // Owned by the control and deleted with it.
    new HintNamer(control);
    HintNamer::name(control);
}
