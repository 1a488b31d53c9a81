/*
 * Assembles the main window from a toolbar, tabbed pages and a tray icon, passes clicks and window
 * events on to the controller and the session, and shows the states they report. One list
 * describes the pages; most are built with the window, some when their tab is first opened. The
 * start-up exchange is queued by the first paint, or by a start in the tray, and closing the
 * window runs the shutdown and quits the program. The tray picture and hint join two sources,
 * connection status and health, whose latest values are kept in fields so that either can change
 * alone.
 */
#include "MainWindow.h"

#include "ReportAction.h"
#include "SettingsDialog.h"

#include "base/Clock.h"
#include "base/DateText.h"
#include "base/FileError.h"
#include "commands/CommandsPage.h"
#include "dyndns/DynDnsPage.h"
#include "history/EventsPage.h"
#include "history/HistoryPage.h"
#include "history/RangeSelector.h"
#include "i18n/Components.h"
#include "i18n/Translator.h"
#include "ipacc/IpAccountPage.h"
#include "line/LinePage.h"
#include "log/LogFiles.h"
#include "monitor/Product.h"
#include "platform/Paths.h"
#include "settings/Settings.h"
#include "snmp/SnmpPage.h"
#include "syslog/SyslogPage.h"
#include "terminal/TerminalWindow.h"
#include "usage/UsagePage.h"
#include "widgets/HealthMark.h"
#include "widgets/MemoLog.h"
#include "widgets/MessageBoxes.h"
#include "widgets/NamedByHint.h"
#include "widgets/Shape.h"
#include "widgets/SvgIcon.h"
#include "widgets/TabBarAccessible.h"
#include "widgets/WindowPlacement.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScopeGuard>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <algorithm>

// The pictures live in the static library: make sure they are linked and registered.
static void initResources()
{
    // This macro does not work inside a namespace, so the function stays outside the unnamed one
    // below.
    Q_INIT_RESOURCE(tarmon);
    Q_INIT_RESOURCE(drawn_icons);
}

namespace {
constexpr int ClientWidth = 492, ClientHeight = 226, ToolPanelHeight = 42;
constexpr int CycleIntervalMs = 250;
constexpr int FrameGuessWidth = 8, FrameGuessHeight = 30;
constexpr int FirstHeight = 620; // at the first start, where the screen has room: charts and lists readable

QIcon icon(const char *name)
{
    return SvgIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
}

QColor rgb(unsigned value)
{
    // Makes an opaque colour of a 0xRRGGBB value: 0x00FF00 becomes 0xFF00FF00, full green.
    return QColor::fromRgb(QRgb(0xFF000000u | value));
}
} // namespace

// Hands the component back, so that a control is made, named and stored in one expression. Names
// matter beyond that: the tool panel is found again by its name.
template <typename T> T *TTarmonForm::own(T *component, const char *name)
{
    return OwnComponent(this, component, QLatin1String(name));
}

// The notifier's callback uses TrayIcon, which buildTray makes later in this constructor.
TTarmonForm::TTarmonForm(QWidget *parent)
    : QWidget(parent), m_notifier(QString::fromLatin1(Product::Name), QString::fromLatin1(Product::Abbreviation),
                                  [this](const QString &summary, const QString &text,
                                         DesktopNotifier::Urgency urgency) { showTrayMessage(summary, text, urgency); })
{
    initResources();
    InstallTabBarAccessibility(); // before the first tab bar: an accessible interface is kept for life
    setObjectName(QStringLiteral("TarmonForm"));
    setWindowTitle(QString::fromUtf8(Product::Name));
    setWindowIcon(icon("modem_green"));
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setMinimumSize(ClientWidth, ClientHeight);
    resize(ClientWidth, ClientHeight);

    buildToolbar();
    buildPages();
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(findChild<QFrame *>(QStringLiteral("ToolPanel")));
    layout->addWidget(PageControl, 1);
    buildTray();

    CurrentIPEdit->setText(Session().State().CurrentIP);
    Session().UpdateButtons();
    // Comes after toolbar, pages and tray are built, because it uses controls of all three: the
    // DynDNS button, the Commands and SNMP pages and two entries of the tray menu.
    ApplyViewSettings();
}

TTarmonForm::~TTarmonForm()
{
    // Takes the icon out of the tray now; as a child of the window it is deleted later, in the
    // base class's destructor.
    if (TrayIcon)
        TrayIcon->hide();
}

void TTarmonForm::DynDNSButtonClick()
{
    m_dynDNSPage->DynDNSButtonClick();
}

QToolButton *TTarmonForm::toolButton(const char *name, int left, const char *iconName, const QString &hint,
                                     void (TTarmonForm::*action)())
{
    // The panel must exist under this name before the first button is made.
    auto *button = own(new QToolButton(findChild<QFrame *>(QStringLiteral("ToolPanel"))), name);
    // One pixel above and one below the 40-pixel button fill the panel's height of 42.
    button->setGeometry(left, 1, 40, 40);
    button->setIcon(icon(iconName));
    button->setIconSize(QSize(28, 28));
    button->setAutoRaise(true);
    button->setToolTip(hint);
    // Gets nothing but the button, so the hint has to be set before.
    NameByHint(button);
    connect(button, &QToolButton::clicked, this, action);
    return button;
}

void TTarmonForm::buildToolbar()
{
    auto *panel = own(new QFrame(this), "ToolPanel");
    panel->setFixedHeight(ToolPanelHeight);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    TelnetButOn = toolButton("TelnetButOn", 3, "tool_telnet_on", QStringLiteral("Telnet соединение c модемом"),
                             &TTarmonForm::TelnetButOnClick);
    TelnetButOff = toolButton("TelnetButOff", 49, "tool_telnet_off",
                              QStringLiteral("Разорвать Telnet соединение c модемом"), &TTarmonForm::TelnetButOffClick);
    PPPoEButOn = toolButton("PPPoEButOn", 95, "tool_pppoe_on", QStringLiteral("Стартовать PPPoE сессию"),
                            &TTarmonForm::PPPoEButOnClick);
    PPPoeButOff = toolButton("PPPoeButOff", 141, "tool_pppoe_off", QStringLiteral("Разорвать PPPoE сессию"),
                             &TTarmonForm::PPPoeButOffClick);
    // Buttons whose state never changes here are not kept in fields; the panel owns them. The
    // places are laid out by hand, 46 or 47 pixels apart, which leaves 6 or 7 between buttons.
    toolButton("Reload", 187, "tool_reload", QStringLiteral("Обновить информацию"), &TTarmonForm::ReloadClick);
    toolButton("SettingsButton", 234, "tool_settings", QStringLiteral("Настройки"), &TTarmonForm::SettingsButtonClick);
    toolButton("TelnetClientButton", 280, "tool_terminal", QStringLiteral("Telnet Клиент"),
               &TTarmonForm::TelnetClientButtonClick);
    toolButton("ExitButton", 326, "tool_exit", QStringLiteral("Выход"), &TTarmonForm::ExitButtonClick);
    toolButton("AboutButton", 372, "tool_about", QStringLiteral("О программе"), &TTarmonForm::AboutButtonClick);
    // The default server's name in this hint is the text that dynDNSHint replaces with the
    // configured one.
    DynDNSButton = toolButton("DynDNSButton", 419, "tool_dyndns",
                              QStringLiteral("Зарегистрировать IP в DynDNS (") + ConfigDefaults::DynDNSServer +
                                  QStringLiteral(") в ручном режиме"),
                              &TTarmonForm::DynDNSButtonClick);
    DynDNSButton->installEventFilter(this); // its hint names the configured server
}

QLabel *TTarmonForm::label(QWidget *parent, const char *name, const QString &text, int left, int top)
{
    auto *l = own(new QLabel(text, parent), name);
    l->move(left, top);
    // Outside a layout nothing else sizes the label, so it takes the size of its text. Labels in
    // the error row get their place and size from the layout, hence their 0, 0.
    l->adjustSize();
    return l;
}

// Every page of the window in its tabs' order: the sheet, its component name, caption and icon,
// the setting that shows it (none: always shown) and what makes its controls. A page that reads
// its data when shown and that most users look at rarely is made when its tab is first shown,
// after the window's first paint.
std::vector<TTarmonForm::Page> TTarmonForm::pageList()
{
    // Copied into the build lambdas, since those may run long after this function has returned.
    const HistoryAsk askHistory = [this](QObject *context, std::function<void(HistoryReads &)> work,
                                         std::function<void()> done) {
        m_controller.AskHistory(context, std::move(work), std::move(done));
    };
    const auto historyShown = [] { return Config.HistoryShow; };
    // An entry that ends in true is built when its tab is first shown. A page whose pointer or
    // controls other methods use directly, such as LogMemo, m_dynDNSPage, m_snmpPage or
    // m_commandsPage, must not be one of these: those pointers would still be null when the
    // constructor or a status report uses them.
    return {
        {&TTarmonForm::TelnetTab,
         "TelnetTab",
         QStringLiteral("Телнет"),
         "tab_status",
         {},
         [this] { buildStatusPage(); }},
        {&TTarmonForm::LogTab,
         "LogTab",
         QStringLiteral("Log"),
         "tab_log",
         {},
         [this] {
             LogMemo = own(NewSheetMemo(LogTab), "LogMemo");
             LogMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
         }},
        {&TTarmonForm::SyslogDPage, "SyslogDPage", QStringLiteral("SyslogD"), "tab_syslog",
         [] { return Config.SyslogDShow; },
         [this] { m_syslogPage = new TSyslogPage(SyslogDPage, this, m_controller.Syslog()); }},
        {&TTarmonForm::SNMPSheet, "SNMPSheet", QStringLiteral("SNMP"), "tab_snmp", [] { return Config.SNMPShow; },
         [this] { m_snmpPage = new TSnmpPage(SNMPSheet, this, m_controller.Snmp()); }},
        {&TTarmonForm::DynDNSTab, "DynDNSTab", QStringLiteral("DynDNS"), "tab_dyndns", [] { return Config.ShowDynDNS; },
         [this] {
             m_dynDNSPage = new TDynDNSPage(DynDNSTab, this, m_controller.DynDNS(),
                                            [this] { return Session().State().CurrentIP; });
         }},
        {&TTarmonForm::LineQ, "LineQ", QStringLiteral("Line"), "tab_line", [] { return Config.ShowLQ; },
         [this] {
             m_linePage = new TLinePage(
                 LineQ, this, Session(), m_controller.BitTable(), [this] { return Session().State().PppoeOn; },
                 [this] {
                     // Looked up at the click, since SetDialogs is called only after the window
                     // has been made.
                     if (m_dialogs.bitsPerTone)
                         m_dialogs.bitsPerTone()->exec();
                 },
                 [this](const ToneReading &reading) { m_controller.KeepTones(reading); });
             connect(&m_controller, &TarmonController::LineRead, m_linePage, &TLinePage::ShowStatistics);
         }},
        {&TTarmonForm::HistoryTab, "HistoryTab", QStringLiteral("История"), "tab_history", historyShown,
         [this, askHistory] {
             m_historyPage = new HistoryPage(HistoryTab, this, askHistory, RangeVerdictNote);
             ConnectReportAction(*m_historyPage);
             // Connected when the page is built, so samples stored before then do not reach it.
             connect(&m_controller, &TarmonController::HistorySampleStored, &m_historyPage->Selector(),
                     &RangeSelector::Refresh);
         },
         true},
        {&TTarmonForm::EventsTab, "EventsTab", QStringLiteral("События"), "tab_events", historyShown,
         [this, askHistory] {
             m_eventsPage = new EventsPage(EventsTab, this, askHistory);
             connect(&m_controller, &TarmonController::HistoryEventStored, &m_eventsPage->Selector(),
                     &RangeSelector::Refresh);
         },
         true},
        {&TTarmonForm::UsageTab, "UsageTab", QStringLiteral("Трафик"), "tab_usage",
         [] { return Config.HistoryShow && Config.SNMPEnabled; },
         [this] {
             m_usagePage = new UsagePage(
                 UsageTab, this, [this](qint64 from, qint64 to) { return m_controller.ReadTraffic(from, to); },
                 [this] { return m_controller.Usage().Settings(); });
             connect(&m_controller, &TarmonController::TrafficStored, m_usagePage, &UsagePage::Refresh);
         },
         true},
        {&TTarmonForm::Commands, "Commands", QStringLiteral("Commands"), "tab_commands",
         [] { return Config.ShowCommands; }, [this] { m_commandsPage = new TCommandsPage(Commands, this, Session()); }},
        {&TTarmonForm::IpAcc, "IpAcc", QStringLiteral("IP Account"), "tab_ipacc", [] { return Config.ShowIpAcc; },
         [this] {
             m_ipAccountPage = new TIpAccountPage(IpAcc, this, Session(), m_controller.IpAccounts());
             connect(m_ipAccountPage, &TIpAccountPage::logLine, this, [this](const QString &text) { AddLog(text); });
         }},
    };
}

void TTarmonForm::buildPages()
{
    PageControl = own(new QTabWidget(this), "PageControl");
    PageControl->setIconSize(QSize(16, 16));
    PageControl->tabBar()->setUsesScrollButtons(true); // a narrow window still reaches every tab
    PageControl->tabBar()->setElideMode(Qt::ElideNone);

    m_pages = pageList();
    for (const Page &page : m_pages) {
        // The field is set before build runs, because the build lambdas read it as the parent of
        // their controls.
        QWidget *sheet = this->*page.sheet = own(new QWidget, page.name);
        PageControl->addTab(sheet, icon(page.icon), page.caption);
        // The empty sheet already has its tab, so the order of the tabs does not depend on when a
        // page is built.
        if (page.onFirstShow)
            m_unbuiltPages.emplace_back(sheet, page.build);
        else
            page.build();
    }
    PageControl->setCurrentWidget(TelnetTab);
    // Connected after the loop, since adding the first tab already changes the current one. The
    // start page is built by then and needs no signal.
    connect(PageControl, &QTabWidget::currentChanged, this, [this] { buildPage(PageControl->currentWidget()); });
}

void TTarmonForm::buildPage(QWidget *sheet)
{
    const auto unbuilt = std::find_if(m_unbuiltPages.begin(), m_unbuiltPages.end(),
                                      [sheet](const UnbuiltPage &page) { return page.first == sheet; });
    // Also the usual case of a tab opened again: its entry is gone and there is nothing to do.
    if (unbuilt == m_unbuiltPages.end())
        return;
    // The function is moved out and its entry erased before it runs. A nested call for the same
    // sheet then finds nothing and cannot build the page twice, and the erase does not destroy a
    // function that is still running.
    const std::function<void()> build = std::move(unbuilt->second);
    m_unbuiltPages.erase(unbuilt);
    build();
    // A translator that visited the window earlier has not seen these controls, so it is given the
    // window again.
    if (Translator)
        Translator->AddComponents(this);
}

void TTarmonForm::BuildAllPages()
{
    // buildPage erases the front entry before building it, so the list shrinks with each round and
    // the loop ends.
    while (!m_unbuiltPages.empty()) // in the order the window lists them
        buildPage(m_unbuiltPages.front().first);
}

void TTarmonForm::buildStatusPage()
{
    auto *bevel = own(new QFrame(TelnetTab), "Bevel1");
    bevel->setFrameStyle(QFrame::Box | QFrame::Sunken);
    auto *layout = new QVBoxLayout(TelnetTab);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(bevel);

    label(bevel, "LabelTelnetVantor", QStringLiteral("Telnet соединение с Tarsel"), 24, 21);
    ShapeTelnet = own(new TShape(bevel), "ShapeTelnet");
    ShapeTelnet->setGeometry(216, 17, 20, 20);
    label(bevel, "LabelPPPoESession", QStringLiteral("PPPoe Сессия"), 24, 53);
    ShapePPPoe = own(new TShape(bevel), "ShapePPPoe");
    ShapePPPoe->setGeometry(216, 49, 20, 20);
    // Both circles stay red until the first status report.
    for (TShape *shape : {ShapeTelnet, ShapePPPoe})
        shape->SetBrushColor(rgb(StatusLook::Red));

    QLabel *currentIPCaption = label(bevel, "LabelCurIP", QStringLiteral("Текущий IP"), 24, 85);
    CurrentIPEdit = own(new QLineEdit(bevel), "CurrentIPEdit");
    CurrentIPEdit->setGeometry(102, 81, 121, 21);
    CurrentIPEdit->setReadOnly(true);
    currentIPCaption->setBuddy(CurrentIPEdit); // the caption names the box for screen readers
    QLabel *gatewayCaption = label(bevel, "LabelGate", QStringLiteral("Шлюз"), 261, 85);
    // Stands for an unknown gateway until ShowStatus writes the reported one.
    EditGate = own(new QLineEdit(QStringLiteral("?"), bevel), "EditGate");
    EditGate->setGeometry(333, 81, 121, 21);
    EditGate->setReadOnly(true);
    gatewayCaption->setBuddy(EditGate);

    // One row that makes room for its captions in every language.
    auto *errorRow = new QWidget(bevel);
    // Fixed at 492 - 24 - 16 = 452 pixels, whatever the window's width; only the shares inside the
    // row vary.
    errorRow->setGeometry(24, 114, ClientWidth - 24 - 16, 24);
    auto *errors = new QHBoxLayout(errorRow);
    errors->setContentsMargins(0, 0, 0, 0);
    errors->addWidget(label(errorRow, "LabelErrors", QStringLiteral("Ошибок:"), 0, 0));
    LabelErrorCount = label(errorRow, "LabelErrorCount", QStringLiteral("0"), 0, 0);
    errors->addWidget(LabelErrorCount);
    errors->addSpacing(16);
    errors->addWidget(label(errorRow, "LabelLastErrMain", QStringLiteral("Последняя ошибка:"), 0, 0));
    LabelLastError = label(errorRow, "LabelLastError", QString(), 0, 0);
    LabelLastError->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred); // a long error is cut off
    // The stretch of 1 gives the error text whatever width the other labels leave.
    errors->addWidget(LabelLastError, 1);
}

void TTarmonForm::buildTray()
{
    // The order is the meaning of trayImage in a status report: 0 is grey, 1 red, 2 yellow and 3
    // green. A new picture needs its place here and there.
    static const char *const trayNames[] = {"modem_grey", "modem_red", "modem_yellow", "modem_green"};
    for (int i = 0; i < 4; ++i)
        m_trayImages[i] = icon(trayNames[i]);
    // The blinking alternates between these two every 250 ms, so a full round takes half a second.
    m_cycleImages[0] = icon("modem_blue");
    m_cycleImages[1] = icon("modem_green");

    PopupMenu = own(new QMenu(this), "PopupMenu");
    // Returns the action, so that entries shown or hidden later can be kept in a field.
    const auto item = [this](const char *name, const QString &caption, void (TTarmonForm::*action)()) {
        QAction *a = own(new QAction(caption, PopupMenu), name);
        PopupMenu->addAction(a);
        connect(a, &QAction::triggered, this, action);
        return a;
    };
    const auto separator = [this](const char *name) { own(PopupMenu->addSeparator(), name); };
    item("ShowForm", QStringLiteral("Показать"), &TTarmonForm::ShowForm);
    OpenHistoryMenu = item("OpenHistoryMenu", QStringLiteral("Открыть историю"), &TTarmonForm::OpenHistory);
    OpenEventsMenu = item("OpenEventsMenu", QStringLiteral("Открыть события"), &TTarmonForm::OpenEvents);
    separator("N1");
    PPPoEMenuEnd = item("PPPoEMenuEnd", QStringLiteral("Разорвать PPPoE сеесию"), &TTarmonForm::PPPoeButOffClick);
    PPPoEMenuStart = item("PPPoEMenuStart", QStringLiteral("Начать PPPoE сеесию"), &TTarmonForm::PPPoEButOnClick);
    separator("N2");
    item("ExitMenu", QStringLiteral("Выход"), &TTarmonForm::ExitButtonClick);
    // Neither PPPoE entry shows until a status report says which one fits.
    PPPoEMenuEnd->setVisible(false);
    PPPoEMenuStart->setVisible(false);

    TrayIcon = own(new QSystemTrayIcon(m_cycleImages[0], this), "TrayIcon");
    TrayIcon->setContextMenu(PopupMenu);
    connect(TrayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        // A single and a double click both open the window; other kinds of activation, such as the
        // one for the context menu, are left alone.
        if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger)
            ShowForm();
    });
    m_cycleTimer = new QTimer(this);
    m_cycleTimer->setInterval(CycleIntervalMs);
    connect(m_cycleTimer, &QTimer::timeout, this, [this] {
        // Flips between 0 and 1.
        m_cycleIndex = 1 - m_cycleIndex;
        setTrayImage(m_cycleImages[m_cycleIndex]);
    });
    // At desktop login the panel often starts after the program: Qt watches for the tray
    // manager's arrival and embeds the icon then, so nothing polls for it here.
    TrayIcon->show();
    updateCycling();
}

// The blinking runs only where a tray shows the icon.
void TTarmonForm::updateCycling()
{
    const bool run = m_cycling && QSystemTrayIcon::isSystemTrayAvailable();
    // Status reports come again and again while the blinking goes on. Comparing with the timer's
    // real state keeps a repeated report from restarting the interval and jumping back to the
    // first picture.
    if (run == m_cycleTimer->isActive())
        return;
    if (run) {
        m_cycleIndex = 0;
        setTrayImage(m_cycleImages[0]);
        m_cycleTimer->start();
    } else {
        // The last blinking picture would stay in the tray, so ShowStatus sets the still one
        // itself before it calls this.
        m_cycleTimer->stop();
    }
}

void TTarmonForm::setTrayImage(const QIcon &image)
{
    // Kept without the mark, so that ShowHealth can draw a new mark on the plain picture and not
    // on top of an old one.
    m_trayImage = image;
    TrayIcon->setIcon(WithHealthMark(image, m_healthMark));
}

void TTarmonForm::ShowHealth(AlarmSeverity worst, const QString &summary)
{
    static const QColor warning(0xF0, 0xA0, 0x00), fault(0xD0, 0x10, 0x10);
    // A severity below warning gives an invalid colour, which stands for no mark.
    const QColor mark = worst == AlarmSeverity::Fault ? fault : worst == AlarmSeverity::Warning ? warning : QColor();
    m_healthSummary = summary;
    // The icon is redrawn only for a new mark; the summary can change under the same mark, so the
    // hint is renewed every time.
    if (mark != m_healthMark) {
        m_healthMark = mark;
        setTrayImage(m_trayImage);
    }
    showTrayHint();
}

void TTarmonForm::showTrayHint()
{
    // ShowStatus and ShowHealth each change their own half of the hint, and the two are joined
    // here. Without a health summary there is no empty second line.
    TrayIcon->setToolTip(m_healthSummary.isEmpty() ? m_trayHint : m_trayHint + QLatin1Char('\n') + m_healthSummary);
}

void TTarmonForm::ApplyViewSettings()
{
    for (const Page &page : m_pages)
        if (page.shown)
            PageControl->setTabVisible(PageControl->indexOf(this->*page.sheet), page.shown());
    DynDNSButton->setVisible(Config.ShowDynDNS);
    OpenHistoryMenu->setVisible(Config.HistoryShow);
    OpenEventsMenu->setVisible(Config.HistoryShow);
    m_commandsPage->SetupCommandButtons();
    m_snmpPage->ApplyViewSettings();
    // Changing this flag makes Qt hide the window. It is shown again only if it was visible, so
    // one that sits in the tray stays there, and without a change the window is not touched and
    // does not flicker.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) != Config.MainOnTop) {
        const bool wasVisible = isVisible();
        setWindowFlag(Qt::WindowStaysOnTopHint, Config.MainOnTop);
        if (wasVisible)
            show();
    }
}

// The start-up exchange blocks the window: it runs once the window has been painted and shown.
void TTarmonForm::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    queueStartUp();
}

void TTarmonForm::queueStartUp()
{
    // Paint events come many times, and a start in the tray may be followed by one later; the flag
    // lets the first of them queue the start-up and no other.
    if (m_startupQueued)
        return;
    m_startupQueued = true;
    // Queued, so it runs from the event loop after the current paint event has returned, not
    // inside it.
    QMetaObject::invokeMethod(this, &TTarmonForm::StartUp, Qt::QueuedConnection);
}

bool TTarmonForm::TrayStartUp()
{
    if (!Config.MinimizeOnStart || !QSystemTrayIcon::isSystemTrayAvailable())
        return false;
    TrayIcon->show();
    // A window that stays hidden is never painted, so the start-up cannot wait for paintEvent
    // here. When false is returned, nothing has been queued and the first paint does it.
    queueStartUp();
    return true;
}

void TTarmonForm::closeEvent(QCloseEvent *event)
{
    event->accept();
    // A second close that arrives during the shutdown is accepted but does not run the steps
    // again.
    if (m_closing)
        return;
    m_closing = true;
    // A window that was never shown still has the size from the constructor; storing that would
    // replace the frame of the last session.
    if (m_placed)
        storeWindowFrame();
    // Sent before the shutdown, while the session and the services still run.
    emit Closing();
    const auto quit = qScopeGuard([] { QCoreApplication::quit(); }); // even when a step throws
    m_controller.Shutdown();
}

// Language files name the default update server in the hint; the user's may be another.
QString TTarmonForm::dynDNSHint() const
{
    // replace() changes the returned copy, not the button's hint. Each call therefore starts from
    // the default name again and follows a change of the server; a hint without that name comes
    // out unchanged.
    return DynDNSButton->toolTip().replace(ConfigDefaults::DynDNSServer, DynDNSServiceHost(Config.Server));
}

bool TTarmonForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == DynDNSButton && event->type() == QEvent::ToolTip) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), dynDNSHint(), DynDNSButton);
        // Ends the event here; otherwise the button would go on to show its own hint with the
        // default server.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The frame's border and title bar around the window; a guess before the window manager framed it.
QSize TTarmonForm::frameExtra() const
{
    const QSize extra = frameGeometry().size() - size();
    // A frame of 500 x 256 around a window of 492 x 226 gives 8 x 30. isEmpty() is also true when
    // just one side is 0, so a frame with a title bar but no side borders gets the guess as well.
    return extra.isEmpty() ? QSize(FrameGuessWidth, FrameGuessHeight) : extra;
}

// Placed before it is first mapped: the last session's frame, else room for the charts and the
// width that shows every visible tab (the desktop's font may be wider than the one it was drawn
// for), whole on the screen it opens on.
void TTarmonForm::placeWindow()
{
    const QSize extra = frameExtra();
    WindowPlacement placement;
    // A width or height of 0 means that no frame has been stored yet. The stored corner is the
    // frame's but the stored size is the client area's, so the size grows to the right and below:
    // 900 x 620 with 8 x 30 becomes 908 x 650.
    if (Config.WindowWidth > 0 && Config.WindowHeight > 0)
        placement.saved = QRect(Config.WindowLeft, Config.WindowTop, Config.WindowWidth, Config.WindowHeight) +
                          QMargins(0, 0, extra.width(), extra.height());
    // With a tab bar that wants 640 pixels the client width is 644, and with a frame of 8 x 30 the
    // whole is 652 x 650. A narrower tab bar leaves the width at 492.
    placement.wanted = QSize(std::max(ClientWidth, PageControl->tabBar()->sizeHint().width() + 4), FirstHeight) + extra;
    placement.minimum = minimumSize() + extra;
    // The screen the window opens on goes first, then the others without it, so that none is
    // listed twice.
    QList<QRect> screens;
    if (const QScreen *opening = screen())
        screens << opening->availableGeometry();
    for (const QScreen *other : QGuiApplication::screens())
        if (other != screen())
            screens << other->availableGeometry();
    const QRect frame = PlaceWindow(placement, screens);
    // resize() takes the client size, so the frame's share is taken off again, while move() takes
    // the frame's corner as it is.
    resize(frame.size() - extra);
    move(frame.topLeft());
}

void TTarmonForm::storeWindowFrame()
{
    // A maximised window keeps the place it had before; the frame's corner is what move() takes.
    const bool normal = !isMaximized() && !isFullScreen();
    const QRect client = normal ? geometry() : normalGeometry();
    // The bracket is the offset from the frame's corner to the client area. With the client at
    // 104, 130 and pos() at 100, 100 it is 4, 30, and taking it off gives 100, 100 again.
    const QPoint corner = client.topLeft() - (geometry().topLeft() - pos());
    try {
        StoreWindowFrame(corner.x(), corner.y(), client.width(), client.height());
    } catch (const FileError &error) { // the window's place is not worth a failed exit
        WriteMainLog(QString::fromUtf8(error.what()));
    }
}

void TTarmonForm::showEvent(QShowEvent *event)
{
    // Only the first showing places the window; when it comes back from the tray it stays where
    // the user had it.
    if (!m_placed) {
        m_placed = true;
        placeWindow();
    }
    QWidget::showEvent(event);
}

void TTarmonForm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Without a tray the window stays minimised, since a hidden one could not be brought back by
    // the icon. The hide waits for the event loop, so it does not happen inside the state change
    // itself.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && QSystemTrayIcon::isSystemTrayAvailable())
        QTimer::singleShot(0, this, [this] { hide(); }); // minimise to the tray
}

void TTarmonForm::ShowForm()
{
    // Undoes both the minimising and the hiding of a window that went to the tray; a maximised one
    // also returns to its normal size.
    showNormal();
    m_dynDNSPage->ShowDynDNSTexts();
    Session().UpdateButtons();
}

void TTarmonForm::showPage(QWidget *sheet)
{
    ShowFromTray();
    // For a page not built yet the change of tab emits currentChanged, which builds it.
    PageControl->setCurrentWidget(sheet);
}

void TTarmonForm::ShowFromTray()
{
    ShowForm();
    raise();
    if (m_terminal && !m_terminal->isHidden()) { // not closed by the user
        m_terminal->showNormal();
        m_terminal->raise();
    }
    // Comes last, so that the focus is asked for the main window even when the terminal has just
    // been raised.
    activateWindow();
}

bool TTarmonForm::ExecSettingsDialog(bool firstStart)
{
    // Without a dialog the answer is the same as for a cancelled one, and the caller applies
    // nothing.
    if (!m_dialogs.settings)
        return false;
    QDialog *dialog = m_dialogs.settings();
    // The callback promises just a QDialog; one of another type gives null here and is run without
    // the guidance.
    auto *form = qobject_cast<TSettingsForm *>(dialog);
    if (form)
        form->LeadToModemSettings(firstStart);
    const bool accepted = dialog->exec() == QDialog::Accepted;
    if (form)
        form->LeadToModemSettings(false);
    return accepted;
}

void TTarmonForm::showTrayMessage(const QString &summary, const QString &text, DesktopNotifier::Urgency urgency)
{
    const bool critical = urgency == DesktopNotifier::Urgency::Critical;
    // Where no tray can show messages, the text is dropped here.
    if (QSystemTrayIcon::isSystemTrayAvailable() && QSystemTrayIcon::supportsMessages())
        TrayIcon->showMessage(summary, text, critical ? QSystemTrayIcon::Critical : QSystemTrayIcon::Information);
}

void TTarmonForm::ShowError(const QString &text)
{
    // Not inside the step that met the error: the box's event loop would let a timer tick re-enter it.
    QTimer::singleShot(0, this, [this, text] { MessageBoxes::Show(this, QMessageBox::Critical, text); });
}

void TTarmonForm::TelnetClientButtonClick()
{
    // Incomplete modem settings open the settings dialog instead; the terminal does not follow by
    // itself, even after OK.
    if (!ModemSettingsComplete())
        m_controller.EditSettings();
    else if (m_dialogs.terminal)
        (m_terminal = m_dialogs.terminal())->Open(Session());
}

void TTarmonForm::AboutButtonClick()
{
    if (m_dialogs.about)
        m_dialogs.about()->exec();
}

void TTarmonForm::ExitButtonClick()
{
    // Written first, because close() leads to the shutdown, which logs the program's end.
    WriteMainLog(Msg(Msgs::ButtonExit));
    close();
}

void TTarmonForm::ShowStatus(const StatusLook &look)
{
    LabelErrorCount->setText(look.errorCountText);
    LabelLastError->setText(look.lastError);
    ShapeTelnet->SetBrushColor(rgb(look.telnetCircle));
    ShapePPPoe->SetBrushColor(rgb(look.pppoeCircle));
    CurrentIPEdit->setText(look.currentIPText);
    m_dynDNSPage->ShowCurrentIP(look.currentIPText);
    EditGate->setText(look.gatewayText);
    PPPoEMenuStart->setVisible(look.menuStartVisible);
    PPPoEMenuEnd->setVisible(look.menuEndVisible);
    m_trayHint = look.trayHint;
    showTrayHint();
    m_cycling = look.cycling;
    // While the icon blinks, the timer sets its picture. Otherwise the still picture is set first
    // and updateCycling then stops the timer; no tick can fall between the two, as both run in the
    // same call.
    if (!m_cycling)
        setTrayImage(m_trayImages[look.trayImage]);
    updateCycling();
}

void TTarmonForm::UpdateButtons(const ButtonStates &buttons)
{
    // These states reach the toolbar alone; the PPPoE entries of the tray menu follow ShowStatus.
    TelnetButOn->setEnabled(buttons.telnetOn);
    TelnetButOff->setEnabled(buttons.telnetOff);
    PPPoEButOn->setEnabled(buttons.pppoeOn);
    PPPoeButOff->setEnabled(buttons.pppoeOff);
    DynDNSButton->setEnabled(buttons.dynDNS);
}

void TTarmonForm::AddLog(const QString &text)
{
    // The time is put in front here, so callers pass the bare text. The memo is there from the
    // constructor on, since the Log page is not one of those built late.
    LogMemo->AddLine(DateTimeText(Clock::Now()) + QLatin1Char(' ') + text);
}

void TTarmonForm::AddLogLines(const QStringList &lines)
{
    // Unlike in AddLog, the lines go in as they are, without a time.
    LogMemo->AddLines(lines);
}

void TTarmonForm::ShowStatusPage()
{
    PageControl->setCurrentWidget(TelnetTab);
}

void TTarmonForm::SetWaitCursor(bool on)
{
    // Qt keeps override cursors on a stack, so every call with true needs one with false, or the
    // wait cursor stays.
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}
