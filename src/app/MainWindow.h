#pragma once

#include "monitor/Controller.h"
#include "notify/DesktopNotifier.h"

#include <QIcon>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class QAction;
class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QTabWidget;
class QTimer;
class QToolButton;
class TMemoLog;
class TCommandsPage;
class TDynDNSPage;
class EventsPage;
class UsagePage;
class HistoryPage;
class TIpAccountPage;
class TLinePage;
class TSnmpPage;
class TSyslogPage;
class TTelnetForm;
class TShape;

// The main window: toolbar, pages, tray icon; shows what the controller's services do.
class TTarmonForm final : public QWidget, public ControllerView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTarmonForm)
public:
    explicit TTarmonForm(QWidget *parent = nullptr);
    ~TTarmonForm() override;

    // The dialogs, each made on its first use.
    struct Dialogs {
        std::function<QDialog *()> settings, about, bitsPerTone;
        std::function<TTelnetForm *()> terminal;
    };
    void SetDialogs(Dialogs dialogs) { m_dialogs = std::move(dialogs); }
    TarmonController &Controller() { return m_controller; }
    TModemSession &Session() { return m_controller.Session(); }
    bool StartupDone() const { return m_controller.StartupDone(); }

    void StartUp() { m_controller.StartUp(); }
    // Makes the pages made on their tab's first show now (a translation template needs them).
    void BuildAllPages();
    // The tray's start-up event: true when the window stays hidden in the tray.
    bool TrayStartUp();
    // Shows the window, and the terminal window if it is open (minimised or hidden with this one).
    void ShowFromTray();
    void ShowForm();
    void OpenHistory() { showPage(HistoryTab); }
    void OpenEvents() { showPage(EventsTab); }

    // ControllerView
    void ApplyViewSettings() override;
    bool ExecSettingsDialog(bool firstStart) override;
    void ShowError(const QString &text) override;
    AlarmNotifier *Notifier() override { return &m_notifier; }
    void ShowHealth(AlarmSeverity worst, const QString &summary) override;

    // Toolbar and tray menu actions.
    void TelnetButOnClick() { Session().Connect(); }
    void TelnetButOffClick() { Session().EndSession(); }
    void PPPoEButOnClick() { Session().StartPPPoE(); }
    void PPPoeButOffClick() { Session().StopPPPoE(); }
    void ReloadClick() { Session().Refresh(); }
    void SettingsButtonClick() { m_controller.EditSettings(); }
    void TelnetClientButtonClick();
    void DynDNSButtonClick();
    void AboutButtonClick();
    void ExitButtonClick();

    // SessionDisplay
    void ShowStatus(const StatusLook &look) override;
    void UpdateButtons(const ButtonStates &buttons) override;
    void AddLog(const QString &text) override;
    void AddLogLines(const QStringList &lines) override;
    void ShowStatusPage() override;
    void SetWaitCursor(bool on) override;

signals:
    void Closing(); // the shutdown begins

protected:
    void paintEvent(QPaintEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    template <typename T> T *own(T *component, const char *name);
    QToolButton *toolButton(const char *name, int left, const char *icon, const QString &hint,
                            void (TTarmonForm::*action)());
    QLabel *label(QWidget *parent, const char *name, const QString &text, int left, int top);
    void buildToolbar();
    void buildStatusPage();
    void buildPages();
    void buildTray();
    void setTrayImage(const QIcon &icon);
    void showTrayHint();
    void queueStartUp();
    void buildPage(QWidget *sheet); // its controls, if they are still to be made
    void showPage(QWidget *sheet);  // the window from the tray, at that page
    QSize frameExtra() const;
    void placeWindow();
    void storeWindowFrame();
    QString dynDNSHint() const;
    void updateCycling();

    // An alarm the desktop's notification service did not take goes to the tray's message.
    void showTrayMessage(const QString &summary, const QString &text, DesktopNotifier::Urgency urgency);

    DesktopNotifier m_notifier;
    TarmonController m_controller{*this};
    bool m_closing = false;
    bool m_startupQueued = false;
    bool m_placed = false; // on its first show
    Dialogs m_dialogs;
    QPointer<TTelnetForm> m_terminal; // once opened

    TSyslogPage *m_syslogPage = nullptr;
    TSnmpPage *m_snmpPage = nullptr;
    TDynDNSPage *m_dynDNSPage = nullptr;
    TLinePage *m_linePage = nullptr;
    TCommandsPage *m_commandsPage = nullptr;
    TIpAccountPage *m_ipAccountPage = nullptr;
    HistoryPage *m_historyPage = nullptr;
    EventsPage *m_eventsPage = nullptr;
    UsagePage *m_usagePage = nullptr;
    struct Page {
        QWidget *TTarmonForm::*sheet;
        const char *name;
        QString caption;
        const char *icon;
        std::function<bool()> shown; // empty: always shown
        std::function<void()> build; // makes the page's controls
        bool onFirstShow = false;    // when its tab is first shown, not with the window
    };
    std::vector<Page> pageList();
    std::vector<Page> m_pages;
    using UnbuiltPage = std::pair<QWidget *, std::function<void()>>; // a sheet and what makes its page
    std::vector<UnbuiltPage> m_unbuiltPages;

    QToolButton *TelnetButOn = nullptr, *TelnetButOff = nullptr, *PPPoEButOn = nullptr, *PPPoeButOff = nullptr,
                *DynDNSButton = nullptr;
    QTabWidget *PageControl = nullptr;
    QWidget *TelnetTab = nullptr, *LogTab = nullptr, *SyslogDPage = nullptr, *SNMPSheet = nullptr, *DynDNSTab = nullptr,
            *LineQ = nullptr, *HistoryTab = nullptr, *EventsTab = nullptr, *UsageTab = nullptr, *Commands = nullptr,
            *IpAcc = nullptr;
    TShape *ShapeTelnet = nullptr, *ShapePPPoe = nullptr;
    QLineEdit *CurrentIPEdit = nullptr, *EditGate = nullptr;
    QLabel *LabelErrorCount = nullptr, *LabelLastError = nullptr;
    TMemoLog *LogMemo = nullptr;
    QSystemTrayIcon *TrayIcon = nullptr;
    QMenu *PopupMenu = nullptr;
    QAction *PPPoEMenuStart = nullptr, *PPPoEMenuEnd = nullptr, *OpenHistoryMenu = nullptr, *OpenEventsMenu = nullptr;
    QTimer *m_cycleTimer = nullptr;
    bool m_cycling = false;
    QIcon m_trayImages[4];  // ImageListIcons: grey, red, yellow, green light
    QIcon m_cycleImages[2]; // ImageListPPPoe: blue, green light
    int m_cycleIndex = 0;
    QIcon m_trayImage;       // the steady or blinking image as the session state has it
    QString m_trayHint;      // the session state's hint
    QColor m_healthMark;     // the worst alarm's colour; invalid: none held
    QString m_healthSummary; // the line's figures under the hint
};
