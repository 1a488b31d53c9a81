/*
 * Runs the two SNMP buttons of the settings dialog: one tests the entered OIDs, the other lets the
 * user pick an interface and fills in its counter OIDs. Both query the agent synchronously inside
 * a block that holds a DialogLock and a wait cursor. The report and the interface form open only
 * after that block has ended, when the controls work again.
 */
#include "SnmpSettingsButtons.h"

#include "InterfacePicker.h"
#include "SnmpQueries.h"
#include "i18n/Translator.h"
#include "widgets/MessageBoxes.h"
#include "widgets/WaitCursor.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPointer>

namespace {

// Disables the dialog's own controls for its lifetime; enables them again.
class DialogLock final {
public:
    // Disabling the direct children is enough, as Qt disables their descendants with them.
    // Controls that were already disabled are not recorded, so the destructor does not enable them
    // by mistake, and child windows are left alone.
    explicit DialogLock(QWidget *dialog)
    {
        for (QWidget *control : dialog->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
            if (control->isEnabled() && !control->isWindow()) {
                control->setEnabled(false);
                m_disabled << control;
            }
    }
    ~DialogLock()
    {
        // A control may be deleted while the lock is held; its QPointer is then null and is
        // skipped.
        for (const QPointer<QWidget> &control : m_disabled)
            if (control)
                control->setEnabled(true);
    }
    DialogLock(const DialogLock &) = delete;
    DialogLock &operator=(const DialogLock &) = delete;

private:
    QList<QPointer<QWidget>> m_disabled;
};

void show(QWidget *parent, const QString &text)
{
    MessageBoxes::Show(parent, QMessageBox::NoIcon, text);
}

} // namespace

void SnmpTestButtonClick(QWidget *dialog, const QString &host, int port, const QString &community, const QString &inOid,
                         const QString &outOid, const QString &uptimeOid)
{
    if (host.isEmpty()) {
        show(dialog, Msg(Msgs::SetModemIPFirst));
        return;
    }
    QString report;
    {
        // Declared in this inner block so that both are undone before the report is shown, also
        // when the query throws.
        DialogLock lock(dialog);
        TWCursor cursor;
        report = TestReport(inOid, outOid, uptimeOid, SnmpAgent{host, port, community});
    }
    show(dialog, report);
}

void SnmpIfaceButtonClick(QWidget *dialog, TSelectIfaceForm *form, const QString &host, int port,
                          const QString &community, QLineEdit *editIncoming, QLineEdit *editOutgoing)
{
    std::vector<SIfaceInfo> interfaces;
    {
        DialogLock lock(dialog);
        TWCursor cursor;
        if (host.isEmpty()) {
            show(dialog, Msg(Msgs::SetModemIPFirst));
            return;
        }
        // Between interfaces, pending events such as repaints are handled while user input is held
        // back, so no click or key press is delivered in the middle of the listing.
        interfaces = ListInterfaces(
            SnmpAgent{host, port, community}, [dialog](const QString &text) { show(dialog, text); },
            [] { QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); });
        if (interfaces.empty()) {
            show(dialog, Msg(Msgs::CannotGetInterfaces));
            return;
        }
    }
    form->SetInterfaces(interfaces);
    if (form->exec() != QDialog::Accepted)
        return;
    // Accepting the form without a selection leaves both edits as they were.
    if (const std::optional<int> index = form->SelectedIndex()) {
        editIncoming->setText(IncomingOidOf(*index));
        editOutgoing->setText(OutgoingOidOf(*index));
    }
}
