/*
 * Runs a telnet session in a modal window while the main session is suspended. Opening sets the
 * font and port, then the show event places the window, starts the login scanner and connects.
 * Each received chunk goes to the scanner, whose reply is typed back through the terminal. Closing
 * goes through done(), which disconnects and saves the window's place before the main session
 * resumes.
 */
#include "TerminalWindow.h"

#include "TerminalWidget.h"
#include "WindowPlace.h"
#include "i18n/Components.h"
#include "i18n/Translator.h"
#include "log/LogFiles.h"
#include "modem/ModemLink.h"
#include "settings/Settings.h"
#include "widgets/NamedByHint.h"
#include "widgets/SvgIcon.h"

#include <QFrame>
#include <QHelpEvent>
#include <QIcon>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

// Outside any namespace: Q_INIT_RESOURCE declares the resource's global function.
static void initResources()
{
    // Resources linked in from a static library are not registered by themselves, so this must run
    // before an icon path is used. Repeated calls do no harm.
    Q_INIT_RESOURCE(tarmon);
    Q_INIT_RESOURCE(drawn_icons);
    Q_INIT_RESOURCE(terminal);
}

namespace {

// The button is placed by hand, with no layout: 38 pixels at y = 1 leave one pixel above and below
// in the 40-pixel bar.
QToolButton *speedButton(QWidget *parent, const char *name, const QString &icon, const QString &hint, QPoint at)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setAutoRaise(true);
    button->setIcon(SvgIcon(icon));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(hint);
    NameByHint(button);
    button->setGeometry(QRect(at, QSize(38, 38)));
    return button;
}

} // namespace

TTelnetForm::TTelnetForm(QWidget *parent) : QDialog(parent)
{
    initResources();
    setObjectName(QStringLiteral("TelnetForm"));
    setWindowTitle(QStringLiteral("Telnet"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setFixedHeight(40);
    ExitButton = speedButton(Panel1, "ExitButton", QStringLiteral(":/icons/tool_exit.svg"), QStringLiteral("Выход"),
                             QPoint(1, 1));
    ClipBoardButton = speedButton(Panel1, "ClipBoardButton", QStringLiteral(":/terminal/icons/clipboard.svg"),
                                  QStringLiteral("Копировать в Clipboard"), QPoint(47, 1));
    ClipBoardButton->installEventFilter(this);
    TnEmulVT = new TTnEmulVT(this);
    TnEmulVT->setObjectName(QStringLiteral("TnEmulVT"));
    // Only a starting value: Prepare replaces it with the configured number.
    TnEmulVT->Port = QStringLiteral("telnet");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(TnEmulVT, 1);
    move(301, 196);
    resize(594, 480); // grows to the terminal's size once laid out
    setFocusProxy(TnEmulVT);

    for (QObject *component : std::initializer_list<QObject *>{Panel1, ExitButton, ClipBoardButton, TnEmulVT})
        RegisterComponent(this, component);

    connect(ExitButton, &QToolButton::clicked, this, &TTelnetForm::ExitButtonClick);
    connect(ClipBoardButton, &QToolButton::clicked, this, &TTelnetForm::ClipBoardButtonClick);
    connect(TnEmulVT, &TTnEmulVT::SessionConnected, this, &TTelnetForm::terminalConnected);
    connect(TnEmulVT, &TTnEmulVT::SessionClosed, this, &TTelnetForm::terminalClosed);
    connect(TnEmulVT, &TTnEmulVT::DataAvailable, this, &TTelnetForm::terminalDataReceived);
}

void TTelnetForm::Open(ModemLink &modem)
{
    // The log line first: a log that cannot be written leaves the main session untouched.
    WriteMainLog(Msg(Msgs::TelnetClient));
    const bool wasLoggedIn = modem.SuspendSession();
    Prepare();
    // Blocks until the window is done, so FormClose has run and disconnected the terminal before
    // the main session resumes.
    exec();
    if (wasLoggedIn)
        modem.ResumeSession();
}

void TTelnetForm::Prepare()
{
    TnEmulVT->SetTerminalFont(TTnEmulVT::TerminalFont(Config.TelenetFont, Config.TelenetFontSize));
    TnEmulVT->Port = QString::number(Config.Port);
}

void TTelnetForm::showEvent(QShowEvent *event)
{
    // A second FormShow would call Connect again in the middle of a session.
    if (!event->spontaneous()) // not a restore from the task bar
        FormShow();
    QDialog::showEvent(event);
}

void TTelnetForm::FormShow()
{
    if (const auto place = ReadTelnetWindowPlace(ConfigPath())) {
        // The saved rectangle is that of a normal window, so these states are cleared before it is
        // applied.
        setWindowState(windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen));
        setGeometry(*place);
    }
    // Before Connect, so that the scanner is ready for the session's first bytes.
    m_login.Start();
    TnEmulVT->HostName = Config.IP;
    TnEmulVT->Connect();
    setWindowTitle(Msg(Msgs::TerminalSession));
    TnEmulVT->setFocus();
}

void TTelnetForm::done(int result)
{
    // close() and reject() both end up here. The window is not hidden yet, so its state and
    // geometry can still be read.
    FormClose();
    QDialog::done(result);
}

void TTelnetForm::FormClose()
{
    TnEmulVT->Disconnect();
    // The geometry of a minimised or maximised window is not its normal rectangle, so the place
    // saved earlier stays.
    if (windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    WriteTelnetWindowPlace(ConfigPath(), geometry());
}

void TTelnetForm::ExitButtonClick()
{
    close();
}

void TTelnetForm::ClipBoardButtonClick()
{
    TnEmulVT->CopyToClipBoard();
}

void TTelnetForm::terminalConnected()
{
    setWindowTitle(Msg(Msgs::TerminalConnected));
}

void TTelnetForm::terminalClosed()
{
    setWindowTitle(Msg(Msgs::TerminalClosed));
    // When the connection ends before the login is done, the window stays open and its title tells
    // of the end.
    if (m_login.LoggedIn)
        close();
}

void TTelnetForm::terminalDataReceived(const QByteArray &chunk)
{
    // One chunk brings at most one reply; the carriage return stands for the Enter key.
    switch (m_login.Scan(chunk)) {
    case TAutoLogin::Reply::Login:
        TnEmulVT->SendStr(Config.Login + QLatin1Char('\r'));
        break;
    case TAutoLogin::Reply::Password:
        TnEmulVT->SendStr(Config.Pass + QLatin1Char('\r'));
        break;
    case TAutoLogin::Reply::None:
        break;
    }
}

bool TTelnetForm::eventFilter(QObject *watched, QEvent *event)
{
    // The copy button's hint tells what a click copies now.
    if (watched == ClipBoardButton && event->type() == QEvent::ToolTip) {
        const auto *help = static_cast<QHelpEvent *>(event);
        const QString what = Msg(TnEmulVT->HasSelection() ? Msgs::TerminalCopySelection : Msgs::TerminalCopyScreen);
        QToolTip::showText(help->globalPos(), ClipBoardButton->toolTip() + QLatin1Char('\n') + what, ClipBoardButton);
        // True keeps the button from showing its plain hint over this one.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
