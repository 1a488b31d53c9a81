#pragma once

#include <QObject>

class ModemLink;
class QFrame;
class QTableView;
class QToolButton;
class QWidget;
class TIpAccountModel;
class TIpAccounts;

// The IP Account page: reads, clears and saves the modem's accounting table.
class TIpAccountPage final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TIpAccountPage)
public:
    // Builds the page's controls into sheet (and becomes its child); owner gets the components.
    TIpAccountPage(QWidget *sheet, QObject *owner, ModemLink &modem, TIpAccounts &accounts);

    void GetAcButtonClick();
    void ResetAcButtonClick();
    void SaveAcButtonClick(); // a file that cannot be written throws FileError

    TIpAccountModel *Model() const { return m_model; }

signals:
    void logLine(const QString &text); // a line for the event log page

private:
    bool loggedIn();

    QWidget *m_sheet;
    ModemLink &m_modem;
    TIpAccounts &m_accounts;
    TIpAccountModel *m_model = nullptr;
    QFrame *Panel3 = nullptr;
    QToolButton *GetAcButton = nullptr, *ResetAcButton = nullptr, *SaveAcButton = nullptr;
    QTableView *AcGrid = nullptr;
};
