#pragma once

#include <QString>

class QLineEdit;
class QWidget;
class TSelectIfaceForm;

// The settings dialog's SNMP buttons, on the dialog's current values. While one runs, every
// control placed directly on `dialog` is disabled and the hourglass shows; both are undone on
// every way out.

// TestButtonClick: reads the three OIDs once and shows the report in a message box.
void SnmpTestButtonClick(QWidget *dialog, const QString &host, int port, const QString &community, const QString &inOid,
                         const QString &outOid, const QString &uptimeOid);

// IfaceButtonClick: lists the agent's interfaces in `form`; when the user picks one with OK,
// the two edits get that interface's counter OIDs. An interface whose status is not an integer
// ends the listing with SnmpError, for the application's error box.
void SnmpIfaceButtonClick(QWidget *dialog, TSelectIfaceForm *form, const QString &host, int port,
                          const QString &community, QLineEdit *editIncoming, QLineEdit *editOutgoing);
