/*
 * Builds the tabbed settings dialog and moves values between its controls and the global Config.
 * Most controls are tied to a settings key by tables of names; collectPlainControls resolves these
 * once all pages exist, and the fill and take loops then need no code for a single control. The
 * address, language, font, colours, traffic unit and quota direction are carried by hand in
 * FormShow and OkBtnClick. Each show reloads everything from Config, and only OK writes back: it
 * checks, stores, saves, then sets the autorun entry.
 */
#include "SettingsDialog.h"

#include "alerts/AlertsPage.h"
#include "dyndns/DynDnsProviders.h"
#include "i18n/Components.h"
#include "i18n/Translator.h"
#include "mqtt/MqttSettingsGroup.h"
#include "platform/Autorun.h"
#include "settings/Settings.h"
#include "snmp/SnmpSettingsButtons.h"
#include "widgets/ColorButton.h"
#include "widgets/FixedDialogFrame.h"
#include "widgets/IpAddressEdit.h"
#include "widgets/SvgIcon.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMetaProperty>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Kept as text because fillFontSize looks a size up by its text. The list is only an offer: the
// box is editable, so a size such as 13 can be typed and is stored as well.
const QStringList FontSizes = {QStringLiteral("8"),  QStringLiteral("9"),  QStringLiteral("10"), QStringLiteral("11"),
                               QStringLiteral("12"), QStringLiteral("14"), QStringLiteral("16"), QStringLiteral("18"),
                               QStringLiteral("20"), QStringLiteral("24"), QStringLiteral("36"), QStringLiteral("48")};

// The plain controls by the INI key each shows through its user property (text, checked or value).
const std::pair<const char *, const char *> ControlOfKey[] = {
    {"Pass", "EditPass"},
    {"Login", "EditLogin"},
    {"Port", "EditPort"},
    {"AutoWin", "CheckBoxAutoWin"},
    {"AutoTelnet", "CheckBoxAutoTelnet"},
    {"AutoReconnect", "CheckBoxAutoReconnect"},
    {"MinimizeOnStart", "CheckBoxMinimize"},
    {"DialOnStart", "CheckBoxPPPoEStart"},
    {"HangUpOnEnd", "CheckBoxPPPoEEnd"},
    {"TelnetTimeOut", "TimeOutEdit"},
    {"StartupPause", "StartupPause"},
    {"QueryTime", "QueryState"},
    {"UseDynDNS", "CheckBoxDynDNS"},
    {"Timeout", "DynDNSTimeout"},
    {"User", "EditDNSName"},
    {"Password", "EditDNSPass"},
    {"Domain", "EditDNSDomen"},
    {"Wildcard", "CheckBoxDNSWild"},
    {"StopDynDNSError", "CheckBoxDisableDynDNSError"},
    {"LogDynDNS", "CheckBoxLogDynDNS"},
    {"ShowDynDNS", "CheckBoxShowDynDNS"},
    {"Server", "EditDNSServer"},
    {"Listen", "EditMetricsListen"},
    {"Web/Listen", "EditWebListen"},
    {"Web/User", "EditWebUser"},
    {"Web/Password", "EditWebPass"},
    {"MetricsNeedLogin", "CheckBoxWebMetricsLogin"},
    {"RefreshDays", "SpinDNSRefreshDays"},
    {"SyslogDON", "CheckBoxEnableSyslog"},
    {"SyslogDShow", "CheckBoxSysLogShow"},
    {"SyslogDFile", "CheckBoxSaveSyslogD"},
    {"SyslogSimple", "CheckBoxSimple"},
    {"SyslogDFileMB", "SpinSyslogFileMB"},
    {"SNMPEnabled", "CheckBoxEnableSNMP"},
    {"SNMPTimer", "RxSpinEditSNMP"},
    {"SNMPIncoming", "EditIncoming"},
    {"SNMPOutgoing", "EditOutgoing"},
    {"SNMPUptime", "EditUptime"},
    {"SNMPShow", "CheckBoxShowSNMP"},
    {"SNMPCommunity", "EditCommunity"},
    {"SNMPCommonAxis", "CheckBoxCommonAxis"},
    {"SNMPCountersVisible", "CheckBoxShowCounters"},
    {"TarselLog", "CheckBoxKeldaLog"},
    {"DevDialCMD", "EditStartPoe"},
    {"PoeDropCMD", "EditDropPoe"},
    {"NoBlinkIcon", "CheckBoxBlinkIcon"},
    {"MainOnTop", "MainOnToCheckBox"},
    {"PPPConnectionTime", "PPPTimeEdit"},
    {"ShowLQ", "CheckBoxShowLQ"},
    {"ShowIpAcc", "CheckBoxIpAcc"},
    {"Show", "CheckBoxShowHistory"},
    {"ShowCommands", "CheckBoxShowCommands"},
    {"HoldSamples", "SpinAlarmHoldSamples"},
    {"QuotaGiB", "SpinUsageQuotaGiB"},
    {"BillingDay", "SpinUsageBillingDay"},
    {"Notify", "CheckBoxAlarmNotify"},
    {"LogCommands", "SaveCommandLogCheckBox"},
    {"UCommand1", "EditCommand1"},
    {"UCommand1Name", "EditCommand1Name"},
    {"UCommand2", "EditCommand2"},
    {"UCommand2Name", "EditCommand2Name"},
    {"UCommand3", "EditCommand3"},
    {"UCommand3Name", "EditCommand3Name"},
    {"UCommand4", "EditCommand4"},
    {"UCommand4Name", "EditCommand4Name"},
    {"UCommand5", "EditCommand5"},
    {"UCommand5Name", "EditCommand5Name"},
};

// Every key a plain control shows: the table above, each alarm rule's switch and figure, then the
// alert page's controls.
const std::vector<std::pair<const char *, const char *>> &controlsOfKeys()
{
    // Built on the first call and shared from then on. Only the pointers are copied, so the names
    // in the rows of the alarm, MQTT and alert tables have to live as long as the program does.
    static const std::vector<std::pair<const char *, const char *>> pairs = [] {
        std::vector<std::pair<const char *, const char *>> all(std::begin(ControlOfKey), std::end(ControlOfKey));
        for (const AlarmRuleRow &row : AlarmRuleRows()) {
            all.emplace_back(row.key, row.checkBox);
            // A rule without a figure has a null figureKey and adds just its check box; a rule
            // with one adds two pairs.
            if (row.figureKey)
                all.emplace_back(row.figureKey, row.spinBox);
        }
        const auto &mqtt = MqttSettingsGroup::ControlsOfKeys();
        all.insert(all.end(), mqtt.begin(), mqtt.end());
        const auto &alerts = AlertPlainControls();
        all.insert(all.end(), alerts.begin(), alerts.end());
        return all;
    }();
    return pairs;
}

// The INI key a control shows.
const char *ControlKey(const char *control)
{
    // Searches the pairs backwards, from control to key, and the first match wins. The names are
    // compared by content, since equal literals from different files need not share an address.
    // For "SpinUsageQuotaGiB" the result is "QuotaGiB", and for a name in no table an empty
    // string.
    for (const auto &[key, shownBy] : controlsOfKeys())
        if (qstrcmp(shownBy, control) == 0)
            return key;
    return "";
}

// A row of widgets, left aligned.
QHBoxLayout *row(std::initializer_list<QWidget *> widgets)
{
    // The layout has no parent yet, so the caller must pass it to addLayout, which takes it over.
    // The stretch at the end takes the spare width and keeps the widgets at the left at their own
    // size.
    auto *layout = new QHBoxLayout;
    for (QWidget *w : widgets)
        layout->addWidget(w);
    layout->addStretch();
    return layout;
}

} // namespace

// Every named control of the dialog passes through here or through a helper that calls it. The
// name is more than a label: collectPlainControls looks controls up by it, so renaming a control
// means changing its entry in the key tables too.
template <typename T> T *TSettingsForm::own(T *component, const char *name)
{
    return OwnComponent(this, component, QLatin1String(name));
}

// The order of the steps matters: the tab widget comes first because page() adds to it, then the
// pages in the order of their tabs, and collectPlainControls only when all the controls can be
// found. ShowError is a callable that puts up a message box unless it is replaced.
TSettingsForm::TSettingsForm(QWidget *parent)
    : QDialog(parent),
      ShowError([this](const QString &caption, const QString &text) { QMessageBox::critical(this, caption, text); })
{
    setObjectName(QStringLiteral("SettingsForm"));
    setWindowTitle(QStringLiteral("Настройки"));
    UseFixedDialogFrame(this);

    m_pages = own(new QTabWidget(this), "PageControl1");
    buildMainPage();
    buildExtraPage();
    buildSyslogPage();
    buildSnmpPage();
    buildDynDNSPage();
    buildCommandsPage();
    buildAlarmsPage();
    buildMqttPage();
    // The callback hands the alerts page the settings as the dialog shows them now, before OK. It
    // uses m_alerts and the collected controls, so it must not be called while AlertsPage is still
    // being constructed: neither is set by then.
    m_alerts = new AlertsPage(this, page("AlertsTabSheet", QStringLiteral("Оповещения")), [this] {
        // Starts from a copy of Config, so what the two calls below don't take, such as the
        // modem's address or the colours, has its stored value. Config itself isn't touched.
        SConfig shown = Config;
        takePlainControls(shown);
        m_alerts->Take(shown);
        return shown;
    });
    // Has to follow the last page, the alerts page included, because it finds the controls by name
    // among the dialog's children.
    collectPlainControls();
    // Connected after the pages are added, since the first tab added already changes the current
    // page and would run this too early.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] {
        if (m_pages->currentWidget() == MainTabSheet)
            MainTabSheetShow();
    });

    auto *ok = own(new QPushButton(QStringLiteral("OK"), this), "OkBtn");
    ok->setDefault(true); // Enter
    auto *cancel = own(new QPushButton(QStringLiteral("Отмена"), this), "CancelBtn");
    connect(ok, &QPushButton::clicked, this, &TSettingsForm::OkBtnClick);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject); // Esc as well

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addLayout(buttons);
    // Ties the dialog to its layout's size hint, so the user can't resize it. Its size thus
    // follows from the minimum that keepOneSize gives the tab widget.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

QWidget *TSettingsForm::page(const char *name, const QString &caption)
{
    // Made without a parent; addTab on the next line gives it to the tab widget. Only after that
    // is it a descendant of the dialog and within reach of findChild.
    auto *sheet = own(new QWidget, name);
    m_pages->addTab(sheet, caption);
    return sheet;
}

QLabel *TSettingsForm::heading(QWidget *parent, const char *name, const QString &text)
{
    auto *l = label(parent, name, text);
    QFont font = l->font();
    font.setBold(true);
    l->setFont(font);
    return l;
}

QLabel *TSettingsForm::label(QWidget *parent, const char *name, const QString &text)
{
    return own(new QLabel(text, parent), name);
}

QCheckBox *TSettingsForm::checkBox(QWidget *parent, const char *name, const QString &caption)
{
    return own(new QCheckBox(caption, parent), name);
}

QSpinBox *TSettingsForm::spinBox(QWidget *parent, const char *name, int minimum, int maximum, int step)
{
    // QSpinBox pulls a value outside its range to the nearest end. With the range 1 to 20, a 30
    // written by fillPlainControls would show as 20, and OK would then store 20. A range must
    // therefore cover every value the setting may hold.
    auto *spin = own(new QSpinBox(parent), name);
    spin->setRange(minimum, maximum);
    spin->setSingleStep(step);
    return spin;
}

QLineEdit *TSettingsForm::lineEdit(QWidget *parent, const char *name, const QString &hint)
{
    auto *edit = own(new QLineEdit(parent), name);
    edit->setToolTip(hint);
    return edit;
}

void TSettingsForm::buildMainPage()
{
    QWidget *p = MainTabSheet = page("MainTabSheet", QStringLiteral("Основные"));
    auto *layout = new QVBoxLayout(p);
    // Headings made here are also noted in m_mainHeadings, which MainTabSheetShow walks to fit
    // their widths to the present texts. A heading added to this page by another way would miss
    // that.
    const auto addHeading = [&](const char *name, const QString &text) {
        QLabel *h = heading(p, name, text);
        m_mainHeadings << h;
        layout->addWidget(h, 0, Qt::AlignHCenter);
        return h;
    };
    QLabel *required = addHeading("LabelRequired", QStringLiteral("Обязательные значения (Модем)"));
    QPalette red = required->palette();
    red.setColor(QPalette::WindowText, QColor(255, 0, 0));
    required->setPalette(red);
    // Stays hidden in normal use; LeadToModemSettings shows it when the user is to be led to the
    // modem's address and password.
    LabelFirstStart = label(p, "LabelFirstStart",
                            QStringLiteral("Впишите адрес модема, логин и пароль и нажмите OK: программа "
                                           "подключится к модему."));
    LabelFirstStart->setWordWrap(true);
    LabelFirstStart->hide();
    layout->addWidget(LabelFirstStart);

    auto *modem = new QGridLayout;
    // Not in the key tables, so the general fill and take loops pass it by: FormShow sets its text
    // and OkBtnClick checks and reads it.
    IPEdit = own(new CEditIPAddr(p), "IPEdit");
    EditLogin = lineEdit(p, "EditLogin");
    EditLogin->setEnabled(false);
    EditPass = lineEdit(p, "EditPass");
    EditPass->setEchoMode(QLineEdit::Password);
    EditPort = spinBox(p, "EditPort", 0, 65535, 1);
    // Six digits' width leaves a place to spare for the largest port, 65535, and the 40 pixels are
    // room for the arrows and the frame.
    EditPort->setFixedWidth(EditPort->fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 40);
    modem->addWidget(label(p, "LabelIP", QStringLiteral("IP")), 0, 0);
    modem->addWidget(IPEdit, 0, 1);
    modem->addWidget(label(p, "LabelPort", QStringLiteral("Telnet Port")), 0, 2);
    modem->addWidget(EditPort, 0, 3, Qt::AlignLeft);
    modem->addWidget(label(p, "LabelLogin", QStringLiteral("Логин")), 1, 0);
    modem->addWidget(EditLogin, 1, 1);
    modem->addWidget(label(p, "LabelPass", QStringLiteral("Пароль")), 1, 2);
    modem->addWidget(EditPass, 1, 3);
    layout->addLayout(modem);

    addHeading("LabelStart", QStringLiteral("Запуск"));
    CheckBoxAutoWin = checkBox(p, "CheckBoxAutoWin", QStringLiteral("Запускать вместе с рабочим столом"));
    CheckBoxMinimize = checkBox(p, "CheckBoxMinimize", QStringLiteral("Запускать свернутой в трей"));
    CheckBoxAutoTelnet = checkBox(p, "CheckBoxAutoTelnet", QStringLiteral("Начинать Telnet при запуске"));
    CheckBoxAutoReconnect =
        checkBox(p, "CheckBoxAutoReconnect", QStringLiteral("Подключаться снова, если связь пропала"));
    // The range starts at 0 because that is a valid choice here: it turns polling off, as the
    // tooltip tells the user.
    QueryState = spinBox(p, "QueryState", 0, 600, 10);
    QueryState->setToolTip(QStringLiteral("Значение 0 - \"Не опрашивать модем\""));
    auto *start = new QGridLayout;
    start->addWidget(CheckBoxAutoWin, 0, 0);
    start->addWidget(CheckBoxMinimize, 0, 1);
    start->addWidget(CheckBoxAutoTelnet, 1, 0);
    start->addLayout(row({label(p, "LabelQuery", QStringLiteral("Опрос модема каждые")), QueryState,
                          label(p, "LabelQuerySec", QStringLiteral("сек"))}),
                     1, 1);
    start->addWidget(CheckBoxAutoReconnect, 2, 0, 1, 2);
    layout->addLayout(start);

    addHeading("LabelPPPoE", QStringLiteral("PPPoE"));
    CheckBoxPPPoEStart = checkBox(p, "CheckBoxPPPoEStart", QStringLiteral("Стартовать PPPoE при запуске"));
    CheckBoxPPPoEEnd = checkBox(p, "CheckBoxPPPoEEnd", QStringLiteral("Завершать PPPoE при выходе"));
    layout->addLayout(row({CheckBoxPPPoEStart, CheckBoxPPPoEEnd}));

    addHeading("LabelExtra", QStringLiteral("Дополнительно"));
    TimeOutEdit = spinBox(p, "TimeOutEdit", 0, 60, 1);
    TimeOutEdit->setToolTip(QStringLiteral("Рекомендуется увеличить это значение, если получаете ошибки Timeout"));
    StartupPause = spinBox(p, "StartupPause", 0, 120, 10);
    layout->addLayout(row({label(p, "LabelTimeOut", QStringLiteral("Ожидать ответ от модема ")), TimeOutEdit,
                           label(p, "LabelTimeOutSec", QStringLiteral("сек"))}));
    layout->addLayout(row({label(p, "LabelPause", QStringLiteral("Пауза при автозапуске")), StartupPause,
                           label(p, "LabelPauseSec", QStringLiteral("сек."))}));
    layout->addStretch();
}

void TSettingsForm::buildExtraPage()
{
    QWidget *p = page("ExtraSheet", QStringLiteral("Дополнительно"));
    CheckBoxKeldaLog = checkBox(p, "CheckBoxKeldaLog", QStringLiteral("Вести \"общий\" лог"));
    MainOnToCheckBox = checkBox(p, "MainOnToCheckBox", QStringLiteral("Main Window - Allways on Top"));
    LanguageComboBox = own(new QComboBox(p), "LanguageComboBox");
    // Editable together with NoInsert lets the user type in the box without the typed text
    // becoming a new item, so the list stays as fillLanguages made it.
    LanguageComboBox->setEditable(true);
    LanguageComboBox->setInsertPolicy(QComboBox::NoInsert);
    // The activated signal comes from the user's choice only. When fillLanguages sets the index
    // from code, the translation isn't loaded again.
    connect(LanguageComboBox, &QComboBox::activated, this, &TSettingsForm::LanguageComboBoxChange);
    TelentFontComboBox = own(new QFontComboBox(p), "TelentFontComboBox");
    // Limits the list to fixed-width fonts. A stored font that isn't among them still appears,
    // because FormShow sets the edit text and not an index, and OK reads the text back.
    TelentFontComboBox->setFontFilters(QFontComboBox::MonospacedFonts);
    TelenetSizeComboBox = own(new QComboBox(p), "TelenetSizeComboBox");
    TelenetSizeComboBox->setEditable(true);
    TelenetSizeComboBox->setInsertPolicy(QComboBox::NoInsert);
    TelenetSizeComboBox->addItems(FontSizes);
    EditStartPoe = lineEdit(p, "EditStartPoe", QStringLiteral("SMT команда для начала сесии"));
    EditDropPoe = lineEdit(p, "EditDropPoe", QStringLiteral("SMT команда для разрыва сессии"));
    for (QLineEdit *edit : {EditStartPoe, EditDropPoe})
        edit->setMinimumWidth(330);
    auto *defaults = own(new QToolButton(p), "DefaultButtonExtra");
    defaults->setIcon(SvgIcon(QStringLiteral(":/icons/tool_reload.svg")));
    defaults->setToolTip(QStringLiteral("Восстановить значения по умолчанию"));
    connect(defaults, &QToolButton::clicked, this, &TSettingsForm::DefaultButtonExtraClick);
    PPPTimeEdit = spinBox(p, "PPPTimeEdit", 1, 20, 1);
    // Checked means no blinking, whatever the control's name suggests: the caption reads "switch
    // off the blinking icon" and the key behind it is NoBlinkIcon. Code that reads this box must
    // not turn the sense round.
    CheckBoxBlinkIcon = checkBox(p, "CheckBoxBlinkIcon", QStringLiteral("Отключить мигающую иконку"));
    CheckBoxShowLQ = checkBox(p, "CheckBoxShowLQ", QStringLiteral("Show Line Quality Tab"));
    CheckBoxIpAcc = checkBox(p, "CheckBoxIpAcc", QStringLiteral("Show IP Account Tab"));
    CheckBoxShowHistory = checkBox(p, "CheckBoxShowHistory", QStringLiteral("Показывать вкладку История"));

    auto *grid = new QGridLayout(p);
    grid->addWidget(CheckBoxKeldaLog, 0, 0);
    grid->addWidget(MainOnToCheckBox, 0, 1);
    grid->addWidget(label(p, "LabelLanguage", QStringLiteral("Язык")), 1, 0);
    grid->addWidget(LanguageComboBox, 1, 1);
    grid->addWidget(label(p, "LabelFont", QStringLiteral("Шрифт telnet клиента")), 2, 0);
    grid->addLayout(
        row({TelentFontComboBox, label(p, "LabelFontSize", QStringLiteral("Размер шрифта")), TelenetSizeComboBox}), 2,
        1);
    grid->addWidget(label(p, "LabelStartPoe", QStringLiteral("Команда начала PPPoE сессии")), 3, 0);
    grid->addLayout(row({EditStartPoe, defaults}), 3, 1);
    grid->addWidget(label(p, "LabelDropPoe", QStringLiteral("Команда разрыва PPPoE сессии")), 4, 0);
    grid->addWidget(EditDropPoe, 4, 1, Qt::AlignLeft);
    grid->addWidget(label(p, "LabelPPPTime", QStringLiteral("Время на старт/стоп PPP(oE) сессии (сек)")), 5, 0);
    grid->addWidget(PPPTimeEdit, 5, 1, Qt::AlignLeft);
    grid->addWidget(CheckBoxBlinkIcon, 6, 0);
    grid->addWidget(CheckBoxShowLQ, 6, 1);
    grid->addWidget(CheckBoxIpAcc, 7, 1);
    grid->addWidget(CheckBoxShowHistory, 7, 0);
    grid->setRowStretch(8, 1);
}

void TSettingsForm::buildSyslogPage()
{
    QWidget *p = page("SyslogDTabSheet", QStringLiteral("SyslogD"));
    auto *layout = new QVBoxLayout(p);
    layout->addWidget(heading(p, "LabelSyslog", QStringLiteral("Syslog Daemon")), 0, Qt::AlignHCenter);
    CheckBoxEnableSyslog = checkBox(p, "CheckBoxEnableSyslog", QStringLiteral("Включить SyslogD"));
    CheckBoxSaveSyslogD = checkBox(p, "CheckBoxSaveSyslogD", QStringLiteral("Сохранять log в файл"));
    CheckBoxSysLogShow =
        checkBox(p, "CheckBoxSysLogShow", QStringLiteral("Показывать закладку SyslogD в основном окне"));
    CheckBoxSimple = checkBox(p, "CheckBoxSimple", QStringLiteral("Сокращенный вывод сообщений"));
    for (QCheckBox *box : {CheckBoxEnableSyslog, CheckBoxSaveSyslogD, CheckBoxSysLogShow, CheckBoxSimple})
        layout->addWidget(box);
    // The limits come from the settings table, so a change there reaches the spin box by itself.
    // The key has to stay in that table under this name, for the pointer is used on the next line.
    const SettingKey *limit = FindSettingKey(u"SyslogDFileMB");
    SpinSyslogFileMB = spinBox(p, "SpinSyslogFileMB", limit->Minimum, limit->Maximum, 10);
    layout->addLayout(
        row({label(p, "LabelSyslogFileMB", QStringLiteral("Файл за месяц не больше, МБ")), SpinSyslogFileMB}));
    layout->addStretch();
    // Linked while the boxes are still unfilled, so the first fill from Config already runs the
    // rule: a stored "on" for the daemon locks the box that shows its tab.
    linkCheckBoxes(CheckBoxEnableSyslog, CheckBoxSysLogShow);
}

void TSettingsForm::buildSnmpPage()
{
    QWidget *p = page("SNMPTabSheet", QStringLiteral("SNMP"));
    CheckBoxEnableSNMP = checkBox(p, "CheckBoxEnableSNMP", QStringLiteral("Включить Traffic Grapher"));
    EditCommunity = lineEdit(p, "EditCommunity");
    EditIncoming =
        lineEdit(p, "EditIncoming", QStringLiteral("Введите пустую строку - если не нужен график входящего трафика"));
    ColorButtonIn = own(new TColorButton(p), "ColorButtonIn");
    EditOutgoing =
        lineEdit(p, "EditOutgoing", QStringLiteral("Введите пустую строку - если не нужен график исходящего трафика"));
    ColorButtonOut = own(new TColorButton(p), "ColorButtonOut");
    EditUptime = lineEdit(p, "EditUptime", QStringLiteral("Введите пустую строку - если не нужен вывод Uptime"));
    auto *units = own(new QGroupBox(QStringLiteral("Ед. Измерения"), p), "BitsRadioGroupBox");
    // The group makes the two choices exclude each other. Neither is in the key tables; FormShow
    // checks one of them from SNMPBits, and OkBtnClick reads the bits button alone, as the other
    // is then its opposite.
    BitsRadioGroup = new QButtonGroup(this);
    m_bytesChoice = own(new QRadioButton(QStringLiteral("кбайт/c"), units), "BitsRadioChoice0");
    m_bitsChoice = own(new QRadioButton(QStringLiteral("кбит/c"), units), "BitsRadioChoice1");
    BitsRadioGroup->addButton(m_bytesChoice, 0);
    BitsRadioGroup->addButton(m_bitsChoice, 1);
    auto *unitsLayout = new QVBoxLayout(units);
    unitsLayout->addWidget(m_bytesChoice);
    unitsLayout->addWidget(m_bitsChoice);
    RxSpinEditSNMP = spinBox(p, "RxSpinEditSNMP", 1, 10, 1);
    CheckBoxCommonAxis =
        checkBox(p, "CheckBoxCommonAxis", QStringLiteral("Общая шкала для исходящего/входящего трафика"));
    CheckBoxShowCounters = checkBox(p, "CheckBoxShowCounters", QStringLiteral("Показывать счетчики"));
    CheckBoxShowSNMP = checkBox(p, "CheckBoxShowSNMP", QStringLiteral("Показывать закладку SNMP в основном окне"));
    const auto pictureButton = [&](const char *name, const char *icon, const QString &hint) {
        auto *b = own(new QToolButton(p), name);
        b->setIcon(SvgIcon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(icon))));
        b->setToolTip(hint);
        return b;
    };
    auto *iface = pictureButton("IfaceButton", "tab_ipacc", QStringLiteral("Interfaces"));
    auto *defaults = pictureButton("DefaultsButton", "tool_reload", QStringLiteral("Defaults"));
    auto *test = pictureButton("TestButton", "tool_about", QStringLiteral("Test"));
    connect(defaults, &QToolButton::clicked, this, &TSettingsForm::DefaultsButtonClick);
    connect(test, &QToolButton::clicked, this, &TSettingsForm::TestButtonClick);
    connect(iface, &QToolButton::clicked, this, &TSettingsForm::IfaceButtonClick);
    linkCheckBoxes(CheckBoxEnableSNMP, CheckBoxShowSNMP); // CheckBoxEnableSNMPClick

    auto *grid = new QGridLayout(p);
    grid->addWidget(heading(p, "LabelSNMP", QStringLiteral("SNMP Traffic Grapher")), 0, 0, 1, 3, Qt::AlignHCenter);
    grid->addWidget(CheckBoxEnableSNMP, 1, 0, 1, 2);
    grid->addLayout(row({iface, defaults, test}), 1, 2);
    grid->addWidget(label(p, "LabelCommunity", QStringLiteral("Community")), 2, 0);
    grid->addWidget(EditCommunity, 2, 1);
    grid->addWidget(label(p, "LabelIncoming", QStringLiteral("Incoming OID")), 3, 0);
    grid->addWidget(EditIncoming, 3, 1);
    grid->addWidget(ColorButtonIn, 3, 2);
    grid->addWidget(label(p, "LabelOutgoing", QStringLiteral("Outgoing OID")), 4, 0);
    grid->addWidget(EditOutgoing, 4, 1);
    grid->addWidget(ColorButtonOut, 4, 2);
    grid->addWidget(label(p, "LabelUptime", QStringLiteral("Uptime OID")), 5, 0);
    grid->addWidget(EditUptime, 5, 1);
    // Covers rows 6 and 7 of the first column, which is why the next control below starts at row
    // 8.
    grid->addWidget(units, 6, 0, 2, 1);
    grid->addLayout(row({label(p, "LabelSNMPTimer", QStringLiteral("Частота опроса")), RxSpinEditSNMP,
                         label(p, "LabelSNMPTimerSec", QStringLiteral("сек"))}),
                    6, 1);
    grid->addWidget(CheckBoxCommonAxis, 8, 0, 1, 3);
    grid->addWidget(CheckBoxShowCounters, 9, 0, 1, 3);
    grid->addWidget(CheckBoxShowSNMP, 10, 0, 1, 3);
    // Two keys are called Listen. This control answers to the bare name in the table and the web
    // page's to "Web/Listen"; collectPlainControls tells them apart.
    EditMetricsListen = lineEdit(p, "EditMetricsListen", QStringLiteral("Например 127.0.0.1:9788; пусто - выключено"));
    grid->addWidget(label(p, "LabelMetricsListen", QStringLiteral("Метрики Prometheus")), 11, 0);
    grid->addWidget(EditMetricsListen, 11, 1);
    EditWebListen = lineEdit(p, "EditWebListen", QStringLiteral("Например 127.0.0.1:9788; пусто - выключено"));
    grid->addWidget(label(p, "LabelWebListen", QStringLiteral("Веб-страница")), 12, 0);
    grid->addWidget(EditWebListen, 12, 1);
    grid->addWidget(label(p, "LabelWebUser", QStringLiteral("Пользователь")), 13, 0);
    // No member points to this control, and none is needed: its name is in the key table, so it is
    // filled and read with the rest. The same goes for the password and the check box below.
    grid->addWidget(lineEdit(p, "EditWebUser"), 13, 1);
    QLineEdit *password = lineEdit(p, "EditWebPass");
    password->setEchoMode(QLineEdit::Password);
    grid->addWidget(label(p, "LabelWebPass", QStringLiteral("Пароль")), 14, 0);
    grid->addWidget(password, 14, 1);
    grid->addWidget(checkBox(p, "CheckBoxWebMetricsLogin", QStringLiteral("Метрики тоже только со входом")), 15, 0, 1,
                    3);
    QLabel *warning = label(p, "LabelWebWarning",
                            QStringLiteral("Вход нужен на любом адресе, кроме 127.0.0.1. Без TLS пароль виден в сети: "
                                           "открывайте страницу только в своей сети"));
    warning->setStyleSheet(QStringLiteral("color: #b00000"));
    warning->setWordWrap(true);
    grid->addWidget(warning, 16, 0, 1, 3);
    grid->setRowStretch(17, 1);
}

void TSettingsForm::buildDynDNSPage()
{
    QWidget *p = DynDNSTabSheet = page("DynDNSTabSheet", QStringLiteral("DynDNS"));
    CheckBoxDynDNS = checkBox(p, "CheckBoxDynDNS", QStringLiteral("DynDNS"));
    DynDNSTimeout = spinBox(p, "DynDNSTimeout", 10, 300, 10);
    ComboDNSProvider = own(new QComboBox(p), "ComboDNSProvider");
    // The items keep the order of DynDNSProviders(), so an item's index is also the index in that
    // list. providerChosen and serverEdited both rely on this; sorting the box would break them.
    for (const DynDNSProvider &provider : DynDNSProviders())
        ComboDNSProvider->addItem(provider.name);
    // This signal and the next work on each other's control without going round in a circle. A
    // chosen service sets the server text, the changed text sets the box's index, and an index set
    // from code doesn't emit activated.
    connect(ComboDNSProvider, &QComboBox::activated, this, &TSettingsForm::providerChosen);
    EditDNSServer = lineEdit(p, "EditDNSServer");
    EditDNSServer->setMinimumWidth(260);
    connect(EditDNSServer, &QLineEdit::textChanged, this, &TSettingsForm::serverEdited);
    LabelDNSPlainHttp = own(new QLabel(p), "LabelDNSPlainHttp");
    LabelDNSPlainHttp->setStyleSheet(QStringLiteral("color: #b00000"));
    LabelDNSPlainHttp->setWordWrap(true);
    QSizePolicy keepsItsRow = LabelDNSPlainHttp->sizePolicy(); // the fields below stay put as it comes and goes
    keepsItsRow.setRetainSizeWhenHidden(true);
    LabelDNSPlainHttp->setSizePolicy(keepsItsRow);
    EditDNSName = lineEdit(p, "EditDNSName");
    EditDNSPass = lineEdit(p, "EditDNSPass");
    EditDNSPass->setEchoMode(QLineEdit::Password);
    EditDNSDomen = lineEdit(p, "EditDNSDomen", QStringLiteral("Имена хостов через запятую"));
    // As with the syslog file's limit, the range is taken from the settings table, which must have
    // this key.
    const SettingKey *refresh = FindSettingKey(u"RefreshDays");
    SpinDNSRefreshDays = spinBox(p, "SpinDNSRefreshDays", refresh->Minimum, refresh->Maximum, 1);
    CheckBoxDNSWild = checkBox(p, "CheckBoxDNSWild", QStringLiteral("Wildcard"));
    CheckBoxDisableDynDNSError = checkBox(p, "CheckBoxDisableDynDNSError", QStringLiteral("Stop after errors"));
    CheckBoxLogDynDNS = checkBox(p, "CheckBoxLogDynDNS", QStringLiteral("Log"));
    CheckBoxShowDynDNS = checkBox(p, "CheckBoxShowDynDNS", QStringLiteral("Show"));

    auto *grid = new QGridLayout(p);
    int line = 0;
    // Puts a caption and its control in the current row and then moves on by one. The check box
    // takes row 0, so the service lands in row 1 and the server in row 2; the warning takes row 3
    // by hand, and the user name follows in row 4.
    const auto field = [&](const char *labelName, const QString &caption, QWidget *control) {
        grid->addWidget(label(p, labelName, caption), line, 0);
        grid->addWidget(control, line++, 1, Qt::AlignLeft);
    };
    grid->addWidget(CheckBoxDynDNS, line++, 0, 1, 2);
    field("LabelDNSProvider", QStringLiteral("Служба"), ComboDNSProvider);
    field("LabelDNSServer", QStringLiteral("Сервер обновления"), EditDNSServer);
    grid->addWidget(LabelDNSPlainHttp, line++, 1);
    field("LabelDNSName", QStringLiteral("Пользователь"), EditDNSName);
    field("LabelDNSPass", QStringLiteral("Пароль"), EditDNSPass);
    field("LabelDNSDomen", QStringLiteral("Хосты"), EditDNSDomen);
    field("LabelDNSTimeout", QStringLiteral("Ожидание ответа, с"), DynDNSTimeout);
    field("LabelDNSRefreshDays", QStringLiteral("Повторять без смены адреса, дней (0 - нет)"), SpinDNSRefreshDays);
    grid->addLayout(row({CheckBoxDNSWild, CheckBoxDisableDynDNSError, CheckBoxLogDynDNS, CheckBoxShowDynDNS}), line++,
                    0, 1, 2);
    // By now line is 10, the first row with nothing in it, and it takes up the spare height.
    grid->setRowStretch(line, 1);
    EditDNSDomen->setMinimumWidth(260);
    linkCheckBoxes(CheckBoxDynDNS, CheckBoxShowDynDNS);
}

void TSettingsForm::providerChosen(int index)
{
    // An index outside the list is ignored. A service with no server of its own leaves the text as
    // it is, so an address the user typed isn't wiped by choosing that entry.
    const QVector<DynDNSProvider> providers = DynDNSProviders();
    if (index >= 0 && index < providers.size() && !providers[index].server.isEmpty())
        EditDNSServer->setText(providers[index].server);
}

void TSettingsForm::serverEdited(const QString &server)
{
    // The server's text is the setting that is stored; the service shown is worked out from it
    // each time. Typing a known address by hand thus selects its service as well.
    ComboDNSProvider->setCurrentIndex(DynDNSProviderIndex(server));
    // The text is fetched anew on each call and not once at build time, so it can follow a change
    // of language.
    LabelDNSPlainHttp->setText(DynDNSPlainHttpWarning());
    LabelDNSPlainHttp->setVisible(DynDNSServerIsPlainHttp(server));
}

void TSettingsForm::buildAlarmsPage()
{
    QWidget *p = page("AlarmsTabSheet", QStringLiteral("Тревоги"));
    auto *grid = new QGridLayout(p);
    int line = 0;
    // Adds a caption and a spin box to the current row without moving on, so a rule's figure
    // stands beside its check box; the caller advances the line. The spin box's name leads to its
    // key and the key to its limits, so a new figure needs an entry in controlsOfKeys before it is
    // used here.
    const auto figure = [&](const char *spinName, const char *caption) {
        const SettingKey *key = FindSettingKey(QString::fromLatin1(ControlKey(spinName)));
        Q_ASSERT(key);
        // The joined name, for instance "LabelSpinAlarmHoldSamples", is in a temporary that ends
        // with this statement, so nothing may keep the bare pointer.
        grid->addWidget(label(p, QByteArray("Label").append(spinName).constData(), QString::fromUtf8(caption)), line,
                        1);
        grid->addWidget(spinBox(p, spinName, key->Minimum, key->Maximum, 1), line, 2, Qt::AlignLeft);
    };
    for (const AlarmRuleRow &rule : AlarmRuleRows()) {
        grid->addWidget(checkBox(p, rule.checkBox, QString::fromUtf8(rule.caption)), line, 0);
        // A rule that is only on or off has a null spinBox and leaves the other columns of its row
        // empty.
        if (rule.spinBox)
            figure(rule.spinBox, rule.figureCaption);
        ++line;
    }
    figure("SpinAlarmHoldSamples", "Замеров подряд для тревоги и отбоя");
    ++line;
    figure("SpinUsageQuotaGiB", "Квота трафика за период, ГиБ (0 — нет)");
    ++line;
    figure("SpinUsageBillingDay", "День начала расчётного периода");
    ++line;
    grid->addWidget(label(p, "LabelComboUsageDirection", QStringLiteral("Квота считает трафик")), line, 1);
    ComboUsageDirection = own(new QComboBox(p), "ComboUsageDirection");
    ComboUsageDirection->setSizeAdjustPolicy(QComboBox::AdjustToContents); // measured before it is first shown
    grid->addWidget(ComboUsageDirection, line++, 2, Qt::AlignLeft);
    grid->addWidget(checkBox(p, "CheckBoxAlarmNotify", QStringLiteral("Уведомления на рабочем столе")), line++, 0, 1,
                    3);
    grid->setRowStretch(line, 1);
    grid->setColumnStretch(3, 1);
}

void TSettingsForm::buildMqttPage()
{
    QWidget *p = page("MqttTabSheet", QStringLiteral("MQTT"));
    auto *layout = new QVBoxLayout(p);
    // The group brings its own controls, and its key pairs are already part of controlsOfKeys.
    // That is why MQTT needs no lines in FormShow or OkBtnClick.
    layout->addWidget(new MqttSettingsGroup(this, p));
    layout->addStretch();
}

void TSettingsForm::buildCommandsPage()
{
    QWidget *p = page("CommandsTabSheet", QStringLiteral("Commands"));
    auto *grid = new QGridLayout(p);
    grid->addWidget(heading(p, "LabelCommands", QStringLiteral("User commands")), 0, 0, 1, 3, Qt::AlignHCenter);
    grid->addWidget(label(p, "LabelCommandColumn", QStringLiteral("Command(s)")), 1, 1);
    grid->addWidget(label(p, "LabelNameColumn", QStringLiteral("Name")), 1, 2);
    // These names must match the UCommand entries of the key table letter for letter, since the
    // texts are loaded and stored through them.
    static const char *const commandNames[] = {"EditCommand1", "EditCommand2", "EditCommand3", "EditCommand4",
                                               "EditCommand5"};
    static const char *const nameNames[] = {"EditCommand1Name", "EditCommand2Name", "EditCommand3Name",
                                            "EditCommand4Name", "EditCommand5Name"};
    static const char *const numberNames[] = {"LabelCommand1", "LabelCommand2", "LabelCommand3", "LabelCommand4",
                                              "LabelCommand5"};
    // Rows 0 and 1 hold the headings, so command i stands in row i + 2: the first in row 2, the
    // fifth in row 6. The check boxes follow in rows 7 and 8, and a sixth command would need them
    // moved down.
    for (int i = 0; i < 5; ++i) {
        EditCommand[i] =
            lineEdit(p, commandNames[i], QStringLiteral("You can input many commands separated by semicolon"));
        EditCommand[i]->setMinimumWidth(300);
        EditCommandName[i] = lineEdit(p, nameNames[i]);
        grid->addWidget(label(p, numberNames[i], QString::number(i + 1)), i + 2, 0);
        grid->addWidget(EditCommand[i], i + 2, 1);
        grid->addWidget(EditCommandName[i], i + 2, 2);
    }
    CheckBoxShowCommands =
        checkBox(p, "CheckBoxShowCommands", QStringLiteral("Показывать закладку Команды в основном окне"));
    SaveCommandLogCheckBox = checkBox(p, "SaveCommandLogCheckBox", QStringLiteral("Сохранять в Log файл"));
    grid->addWidget(CheckBoxShowCommands, 7, 0, 1, 3);
    grid->addWidget(SaveCommandLogCheckBox, 8, 0, 1, 3);
    grid->setRowStretch(9, 1);
}

void TSettingsForm::linkCheckBoxes(QCheckBox *master, QCheckBox *follower)
{
    // Turning the master on checks the follower and locks it, so a running service can't have its
    // tab hidden here. Turning it off only unlocks the follower, which stays checked until the
    // user clears it. The signal fires on a change only, not when the same state is set again.
    connect(master, &QCheckBox::toggled, follower, [follower](bool checked) {
        if (checked)
            follower->setChecked(true);
        follower->setEnabled(!checked);
    });
}

void TSettingsForm::showEvent(QShowEvent *event)
{
    // The values go in before the size is worked out, as filled lists and texts can change what
    // the pages ask for. Reloading at each show also drops what was typed before a Cancel.
    FormShow();
    keepOneSize();
    QDialog::showEvent(event);
    // Opening on the main page changes no tab, so currentChanged stays silent and the headings
    // have to be fitted from here.
    if (m_pages->currentWidget() == MainTabSheet)
        MainTabSheetShow();
}

// Room for the largest page, so the dialog and its buttons stay put while the user turns pages.
void TSettingsForm::keepOneSize()
{
    QSize largest;
    // Takes the larger of each page's two hints, width and height apart, so the widest and the
    // tallest page may be different ones.
    for (int i = 0; i < m_pages->count(); ++i)
        largest = largest.expandedTo(m_pages->widget(i)->minimumSizeHint().expandedTo(m_pages->widget(i)->sizeHint()));
    const QSize tabBar = m_pages->tabBar()->sizeHint();
    // Whichever is wider decides, the pages or the row of tabs, and 8 pixels are added for the
    // frame. With pages of at most 600 by 400 and a tab row of 700 by 30, the minimum becomes 708
    // by 438.
    m_pages->setMinimumSize(std::max(largest.width(), tabBar.width()) + 8, largest.height() + tabBar.height() + 8);
}

void TSettingsForm::LeadToModemSettings(bool lead)
{
    // With lead false only the hint goes away; the page the user was on stays current.
    LabelFirstStart->setVisible(lead);
    if (lead)
        m_pages->setCurrentWidget(MainTabSheet);
}

void TSettingsForm::FormShow()
{
    // Brings every control to the state of Config. A new setting that isn't in the key tables
    // needs a line here and its counterpart in OkBtnClick, or it will show a stale value or be
    // lost.
    const SConfig &c = Config;
    fillPlainControls();
    m_alerts->Fill(c);
    IPEdit->setText(c.IP);
    fillLanguages();
    TelentFontComboBox->setEditText(c.TelenetFont);
    fillFontSize(c.TelenetFontSize);
    ColorButtonIn->SetColor(ColorFromSetting(c.SNMPInColor));
    ColorButtonOut->SetColor(ColorFromSetting(c.SNMPOutColor));
    (c.SNMPBits ? m_bitsChoice : m_bytesChoice)->setChecked(true);
    fillUsageDirection(UsageDirectionOf(c.UsageDirection));

    for (QLineEdit *edit : findChildren<QLineEdit *>())
        edit->setCursorPosition(0); // long commands show their beginning
    // Called directly because textChanged stays silent when the stored server equals the text
    // already in the box. Without this the service and the warning could keep their state from
    // before, or never be set at the first show.
    serverEdited(EditDNSServer->text());
}

// In the key table's order, so a switch is filled before the check box it rules.
void TSettingsForm::collectPlainControls()
{
    // Names as the tables write them, bare or with a section, each leading to its control.
    QHash<QString, QString> controlOf;
    for (const auto &[key, control] : controlsOfKeys())
        controlOf.insert(QLatin1String(key), QLatin1String(control));
    for (const SettingKey &key : SettingKeys()) {
        // A name in several sections: its first key answers to the bare name, the others to "Section/Key".
        QString control = controlOf.value(key.Section + QLatin1Char('/') + key.Key);
        // The full name is tried first, then the bare one, and that only for the first key so
        // called. The web page's Listen finds "Web/Listen" at once, and a Listen in some further
        // section can't take the control meant for the first.
        if (control.isEmpty() && FindSettingKey(key.Key) == &key)
            control = controlOf.value(key.Key);
        if (!control.isEmpty()) {
            // Keeps the address of the table's entry, so the settings table must stay in place
            // while the dialog lives.
            m_plainControls.emplace_back(&key, findChild<QWidget *>(control));
            // A name in the tables that no control bears is caught here in a debug build.
            Q_ASSERT(m_plainControls.back().second);
        }
    }
}

QString TSettingsForm::settingShownBy(const QWidget *control) const
{
    // Gives the name in the form FindSettingKey resolves to this same key: bare if the key is the
    // first so called, otherwise with its section. The result can go straight to SettingDefault. A
    // control outside the tables gives an empty string.
    for (const auto &[key, plain] : m_plainControls)
        if (plain == control)
            return FindSettingKey(key->Key) == key ? key->Key : key->Section + QLatin1Char('/') + key->Key;
    return {};
}

void TSettingsForm::fillPlainControls()
{
    // Qt marks one property of a widget class as the user's: text for a line edit, checked for a
    // check box, value for a spin box. Writing through it serves all of them with one loop. Stored
    // order also lets a switch set its follower first and the follower's own value come after.
    for (const auto &[key, control] : m_plainControls)
        control->metaObject()->userProperty().write(control, key->Get(Config));
}

void TSettingsForm::takePlainControls(SConfig &into)
{
    for (const auto &[key, control] : m_plainControls) {
        const QVariant value = control->metaObject()->userProperty().read(control);
        // The & binds tighter than the ?:, so this tests the TrimFromDialog flag and then chooses.
        // Keys without the flag, where blanks may count, are stored as typed.
        key->Set(into, key->Trimmed & TrimFromDialog ? TrimmedSetting(value.toString()) : value);
    }
}

void TSettingsForm::fillLanguages()
{
    LanguageComboBox->clear();
    if (Translator)
        LanguageComboBox->addItems(Translator->LanguageFiles());
    // Clears the choice first. If no file matches the stored language, the index stays at -1, and
    // OkBtnClick then leaves Config.Language alone. The comparison ignores case, so a name stored
    // in other letters is still found.
    LanguageComboBox->setCurrentIndex(-1);
    for (int i = 0; i < LanguageComboBox->count(); ++i)
        if (LanguageComboBox->itemText(i).compare(Config.Language, Qt::CaseInsensitive) == 0)
            LanguageComboBox->setCurrentIndex(i);
}

// The items' texts follow the language; their data is the direction.
void TSettingsForm::fillUsageDirection(UsageDirection direction)
{
    // The direction came in by value, so a caller may read it from this very box before it is
    // cleared. It is found again by the item's data, never by its text, which differs from one
    // language to the next.
    ComboUsageDirection->clear();
    for (const auto &[choice, text] : {std::pair{UsageDirection::In, Msgs::UsageDirectionIn},
                                       std::pair{UsageDirection::Out, Msgs::UsageDirectionOut},
                                       std::pair{UsageDirection::Both, Msgs::UsageDirectionBoth}})
        ComboUsageDirection->addItem(Msg(text), int(choice));
    ComboUsageDirection->setCurrentIndex(ComboUsageDirection->findData(int(direction)));
}

void TSettingsForm::fillFontSize(int size)
{
    // A size in the list is selected as an item. For 13 findText gives -1, which empties the box,
    // and the number is then written as plain text.
    const int index = TelenetSizeComboBox->findText(QString::number(size));
    TelenetSizeComboBox->setCurrentIndex(index);
    if (index < 0)
        TelenetSizeComboBox->setEditText(QString::number(size));
}

void TSettingsForm::MainTabSheetShow()
{
    // The headings are centred by the page's layout; translated texts need their new width.
    for (QLabel *h : m_mainHeadings)
        h->adjustSize();
}

void TSettingsForm::LanguageComboBoxChange(int index)
{
    // The new language shows at once, so the user can judge it, while Config.Language is written
    // only by OK. Without a translator there is nothing to load.
    if (index < 0 || !Translator)
        return;
    Translator->ChangeLanguage(LanguageComboBox->itemText(index));
    // Choices filled from messages follow the language too, the one chosen kept.
    fillUsageDirection(UsageDirection(ComboUsageDirection->currentData().toInt()));
}

void TSettingsForm::DefaultButtonExtraClick()
{
    // Changes the controls alone; the defaults reach Config when the user presses OK, and Cancel
    // leaves the stored values.
    EditStartPoe->setText(SettingDefault(u"DevDialCMD").toString());
    EditDropPoe->setText(SettingDefault(u"PoeDropCMD").toString());
    TelentFontComboBox->setEditText(SettingDefault(u"TelenetFont").toString());
    fillFontSize(SettingDefault(u"TelenetFontSize").toInt());
}

void TSettingsForm::DefaultsButtonClick()
{
    // The four boxes find their own defaults through the key tables, so no key names are repeated
    // here. The colour buttons aren't in those tables and name their keys themselves.
    for (QLineEdit *edit : {EditIncoming, EditOutgoing, EditUptime, EditCommunity})
        edit->setText(SettingDefault(settingShownBy(edit)).toString());
    ColorButtonIn->SetColor(ColorFromSetting(SettingDefault(u"SNMPInColor").toInt()));
    ColorButtonOut->SetColor(ColorFromSetting(SettingDefault(u"SNMPOutColor").toInt()));
}

void TSettingsForm::TestButtonClick()
{
    // Tests what the boxes hold now, so values can be tried before they are saved. The port alone
    // comes from Config.
    SnmpTestButtonClick(this, IPEdit->text(), Config.SNMPPort, EditCommunity->text(), EditIncoming->text(),
                        EditOutgoing->text(), EditUptime->text());
}

void TSettingsForm::IfaceButtonClick()
{
    // Does nothing until a picker has been set. The picker is called at each click, and the
    // request uses the address and community as typed, saved or not.
    if (m_interfacePicker)
        SnmpIfaceButtonClick(this, m_interfacePicker(), IPEdit->text(), Config.SNMPPort, EditCommunity->text(),
                             EditIncoming, EditOutgoing);
}

void TSettingsForm::OkBtnClick()
{
    const QString caption = Msg(Msgs::Error);
    // All three checks come before the first write to Config, so a refused OK changes nothing and
    // the dialog stays open. The address is only tested for length: "1.1" has three characters and
    // is refused.
    if (IPEdit->text().size() < 4)
        return ShowError(caption, Msg(Msgs::NoModemIP));
    if (EditPass->text().isEmpty())
        return ShowError(caption, Msg(Msgs::NoModemPassword));
    if (EditLogin->text().isEmpty())
        return ShowError(caption, Msg(Msgs::UndefinedLogin));

    // A full copy, taken before the first change, is what the catch block puts back if saving
    // fails.
    const SConfig before = Config;
    SConfig &c = Config;
    takePlainControls(c);
    m_alerts->Take(c);
    c.IP = IPEdit->text();
    // An index of -1 means no language file is chosen, and the language in use is kept.
    if (LanguageComboBox->currentIndex() >= 0)
        c.Language = LanguageComboBox->itemText(LanguageComboBox->currentIndex());
    c.TelenetFont = TelentFontComboBox->currentText();
    bool wholeNumber = false;
    const int size = TelenetSizeComboBox->currentText().trimmed().toInt(&wholeNumber);
    if (wholeNumber) // other text keeps the size in use
        c.TelenetFontSize = size;
    c.SNMPInColor = ColorToSetting(ColorButtonIn->Color());
    c.SNMPOutColor = ColorToSetting(ColorButtonOut->Color());
    c.SNMPBits = m_bitsChoice->isChecked();
    c.UsageDirection = UsageDirectionSetting(UsageDirection(ComboUsageDirection->currentData().toInt()));

    try {
        SaveConfig();
    } catch (...) { // the dialog stays open, the error box shows why; nothing has changed
        Config = before;
        throw;
    }
    // Comes after the save, so the autorun entry isn't touched when the settings couldn't be
    // written. It is set or removed at every OK, not only when the box was changed.
    if (CheckBoxAutoWin->isChecked())
        AddAutorun();
    else
        RemoveAutorun();
    accept();
}
