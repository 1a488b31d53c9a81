#pragma once

#include "AutoLogin.h"

#include <QDialog>

class ModemLink;
class QFrame;
class QToolButton;
class TTnEmulVT;

// The terminal window: a free telnet session to the modem, logged in by itself.
class TTelnetForm final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTelnetForm)
public:
    explicit TTelnetForm(QWidget *parent = nullptr);

    // Borrows the modem from the main session for the time the window is open (modal).
    void Open(ModemLink &modem);
    // Prepares the terminal for an opening: the configured font and port.
    void Prepare();

    void FormShow();
    void FormClose();
    void ExitButtonClick();
    void ClipBoardButtonClick();
    void terminalConnected();
    void terminalClosed();
    void terminalDataReceived(const QByteArray &chunk);

    const TAutoLogin &LoginState() const { return m_login; }

    QFrame *Panel1 = nullptr;
    QToolButton *ExitButton = nullptr;
    QToolButton *ClipBoardButton = nullptr;
    TTnEmulVT *TnEmulVT = nullptr;

public slots:
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TAutoLogin m_login;
};
