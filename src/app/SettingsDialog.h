#pragma once

#include "usage/TrafficUsage.h"

#include <QDialog>
#include <array>
#include <functional>
#include <utility>
#include <vector>

class AlertsPage;
class CEditIPAddr;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TColorButton;
class TSelectIfaceForm;
struct SConfig;
struct SettingKey;

// The settings dialog: filled from Config each time it is shown; OK validates, updates the
// autorun entry, copies the values back and saves them.
class TSettingsForm final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSettingsForm)
public:
    explicit TSettingsForm(QWidget *parent = nullptr);

    // How a validation error is shown (caption, text); a message box unless replaced.
    std::function<void(const QString &caption, const QString &text)> ShowError;
    // The list the SNMP page's Interfaces button shows the agent's interfaces in.
    // The picker is made when the interface button first asks for it.
    void SetInterfacePicker(std::function<TSelectIfaceForm *()> picker) { m_interfacePicker = std::move(picker); }
    void TestButtonClick();
    void IfaceButtonClick();

    // Controls that show one setting through their user property (text, checked or value), in
    // the key table's order.
    using PlainControlList = std::vector<std::pair<const SettingKey *, QWidget *>>;
    const PlainControlList &PlainControls() const { return m_plainControls; }

    void OkBtnClick();
    void DefaultButtonExtraClick();
    void DefaultsButtonClick();
    void LanguageComboBoxChange(int index);
    // Opens at the modem's settings with a line of what to fill in (the first start), or as left.
    void LeadToModemSettings(bool lead);

protected:
    void showEvent(QShowEvent *event) override; // FormShow

private:
    template <typename T> T *own(T *component, const char *name);
    QWidget *page(const char *name, const QString &caption);
    QLabel *heading(QWidget *parent, const char *name, const QString &text);
    QLabel *label(QWidget *parent, const char *name, const QString &text);
    QCheckBox *checkBox(QWidget *parent, const char *name, const QString &caption);
    QSpinBox *spinBox(QWidget *parent, const char *name, int minimum, int maximum, int step);
    QLineEdit *lineEdit(QWidget *parent, const char *name, const QString &hint = {});
    void buildMainPage();
    void buildExtraPage();
    void buildSyslogPage();
    void buildSnmpPage();
    void buildDynDNSPage();
    void buildCommandsPage();
    void buildAlarmsPage();
    void buildMqttPage();
    void providerChosen(int index); // fills the server field, unless "other"
    void serverEdited(const QString &server);
    void FormShow();
    void MainTabSheetShow();
    void fillLanguages();
    void fillFontSize(int size);
    void fillUsageDirection(UsageDirection direction);
    // When `master` becomes checked, `follower` is checked and disabled; unchecked: enabled again.
    void linkCheckBoxes(QCheckBox *master, QCheckBox *follower);
    void keepOneSize();
    void collectPlainControls();
    QString settingShownBy(const QWidget *control) const; // the INI key of a plain control
    void fillPlainControls();
    void takePlainControls(SConfig &into);

    QTabWidget *m_pages = nullptr;
    AlertsPage *m_alerts = nullptr; // its own controls' choices, and the tests
    PlainControlList m_plainControls;
    QWidget *MainTabSheet = nullptr, *DynDNSTabSheet = nullptr;
    QList<QLabel *> m_mainHeadings;
    QLabel *LabelFirstStart = nullptr; // what to fill in at the first start

    CEditIPAddr *IPEdit = nullptr;
    QLineEdit *EditLogin = nullptr, *EditPass = nullptr;
    QSpinBox *EditPort = nullptr, *QueryState = nullptr, *TimeOutEdit = nullptr, *StartupPause = nullptr;
    QCheckBox *CheckBoxAutoWin = nullptr, *CheckBoxMinimize = nullptr, *CheckBoxAutoTelnet = nullptr,
              *CheckBoxAutoReconnect = nullptr, *CheckBoxPPPoEStart = nullptr, *CheckBoxPPPoEEnd = nullptr;

    QCheckBox *CheckBoxKeldaLog = nullptr, *MainOnToCheckBox = nullptr, *CheckBoxBlinkIcon = nullptr,
              *CheckBoxShowLQ = nullptr, *CheckBoxIpAcc = nullptr, *CheckBoxShowHistory = nullptr;
    QComboBox *LanguageComboBox = nullptr, *TelenetSizeComboBox = nullptr;
    QFontComboBox *TelentFontComboBox = nullptr;
    QLineEdit *EditStartPoe = nullptr, *EditDropPoe = nullptr;
    QSpinBox *PPPTimeEdit = nullptr;

    QCheckBox *CheckBoxEnableSyslog = nullptr, *CheckBoxSaveSyslogD = nullptr, *CheckBoxSysLogShow = nullptr,
              *CheckBoxSimple = nullptr;
    QSpinBox *SpinSyslogFileMB = nullptr;

    QCheckBox *CheckBoxEnableSNMP = nullptr, *CheckBoxCommonAxis = nullptr, *CheckBoxShowCounters = nullptr,
              *CheckBoxShowSNMP = nullptr;
    QLineEdit *EditCommunity = nullptr, *EditIncoming = nullptr, *EditOutgoing = nullptr, *EditUptime = nullptr;
    TColorButton *ColorButtonIn = nullptr, *ColorButtonOut = nullptr;
    QButtonGroup *BitsRadioGroup = nullptr;
    QRadioButton *m_bytesChoice = nullptr, *m_bitsChoice = nullptr;
    QSpinBox *RxSpinEditSNMP = nullptr;

    QCheckBox *CheckBoxDynDNS = nullptr, *CheckBoxDNSWild = nullptr, *CheckBoxDisableDynDNSError = nullptr,
              *CheckBoxLogDynDNS = nullptr, *CheckBoxShowDynDNS = nullptr;
    QSpinBox *DynDNSTimeout = nullptr;
    QLineEdit *EditDNSName = nullptr, *EditDNSPass = nullptr, *EditDNSDomen = nullptr, *EditDNSServer = nullptr;
    QComboBox *ComboDNSProvider = nullptr;
    QComboBox *ComboUsageDirection = nullptr; // [Usage] Direction
    QSpinBox *SpinDNSRefreshDays = nullptr;
    QLabel *LabelDNSPlainHttp = nullptr; // beside a server reached without TLS
    QLineEdit *EditMetricsListen = nullptr, *EditWebListen = nullptr;

    std::array<QLineEdit *, 5> EditCommand{}, EditCommandName{};
    QCheckBox *CheckBoxShowCommands = nullptr, *SaveCommandLogCheckBox = nullptr;
    std::function<TSelectIfaceForm *()> m_interfacePicker;
};
