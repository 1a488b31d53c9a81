#pragma once

#include "AlarmSettings.h"

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <array>
#include <limits>
#include <variant>
#include <vector>

// Every setting of the program; each field is named after its INI key.
struct SConfig {
    // [Settings]
    QString Login, IP, Pass;
    int Port = 0;
    bool AutoWin = false, AutoTelnet = false, MinimizeOnStart = false, DialOnStart = false, HangUpOnEnd = false;
    int TelnetTimeOut = 0, StartupPause = 0, QueryTime = 0;
    bool AutoReconnect = false; // log in again by itself after the network lost the modem
    // [DynDNS]
    bool UseDynDNS = false;
    int Timeout = 0;
    QString User, Password, Domain;
    bool Wildcard = false;
    QString LastIP;
    QDateTime LastTime;
    bool StopDynDNSError = false, LogDynDNS = false, ShowDynDNS = false;
    QString Server;      // update host, "host[:port]" or a URL with scheme
    int RefreshDays = 0; // an unchanged address is registered again after so many days; 0: never
    QString StoppedBy;   // the answer that stopped automatic registration; empty: not stopped
    // [SyslogD]
    bool SyslogDON = false, SyslogDShow = false, SyslogDFile = false, SyslogSimple = false;
    int SyslogDPort = 0;
    bool SyslogDAnySender = false; // datagrams from any address, not only the modem's
    int SyslogDFileMB = 0;         // the most a month's file grows to; lines beyond it are only shown
    // [SNMP]
    bool SNMPEnabled = false;
    int SNMPTimer = 0;
    QString SNMPIncoming, SNMPOutgoing, SNMPUptime, SNMPCommunity;
    bool SNMPShow = false, SNMPBits = false, SNMPCommonAxis = false, SNMPCountersVisible = false;
    int SNMPInColor = 0, SNMPOutColor = 0; // 0x00BBGGRR
    int SNMPPort = 0;
    // [EXTRA]
    bool TarselLog = false, EncryptPass = false, MainOnTop = false;
    QString TelenetFont;
    int TelenetFontSize = 0;
    QString DevDialCMD, PoeDropCMD;
    bool NoBlinkIcon = false;
    QString Language;
    int PPPConnectionTime = 0;
    bool ShowLQ = false, ShowIpAcc = false;
    // the main window's frame when it last closed; a width of 0: none saved
    int WindowLeft = 0, WindowTop = 0, WindowWidth = 0, WindowHeight = 0;
    // [Commands]
    std::array<QString, 5> UCommand, UCommandName;
    bool ShowCommands = false, LogCommands = false;
    // [History]: Enabled, SampleSeconds, KeepDays, Show
    bool HistoryEnabled = false, HistoryShow = false;
    int HistorySampleSeconds = 0, HistoryKeepDays = 0;
    // [Alarms], the alarm rules' own settings
    AlarmSettings Alarms;
    // [Usage]: QuotaGiB (0: none), BillingDay (1..28), Direction (in, out, both); the billing periods
    // in which the quota alarms were raised (the period's first day, yyyy-MM-dd), so a restart
    // does not raise them again
    int UsageQuotaGiB = 0, UsageBillingDay = 0;
    QString UsageDirection, UsageWarnedPeriod, UsageExceededPeriod;
    // [Metrics] Listen: "address:port" of the Prometheus endpoint; empty: off
    QString MetricsListen;
    // [Web]: Listen ("address:port" of the page and its API; empty: off), User and the scrambled
    // Password of its login (asked on any address but loopback), MetricsNeedLogin (/metrics too)
    QString WebListen, WebUser, WebPassword;
    bool WebMetricsNeedLogin = false;
    // [MQTT]: the broker (MqttHost empty: off), its port, TLS and login, the prefix of the state
    // topics, the minutes between two sendings of every state; MqttResyncs, the resyncs counted
    // so far, which the resync sensor's total goes on from
    QString MqttHost, MqttUser, MqttPassword, MqttTopicPrefix;
    int MqttPort = 0, MqttStateMinutes = 0, MqttResyncs = 0;
    bool MqttTLS = false;
    // [Webhook]: a POST per raise and clear; Preset names the service's body form; Token is the
    // service's secret, Chat the Telegram chat; Notices, Warnings, Faults: the severities it gets
    bool WebhookOn = false, WebhookNotices = false, WebhookWarnings = false, WebhookFaults = false;
    QString WebhookPreset, WebhookUrl, WebhookToken, WebhookChat;
    // [Mail]: SMTP; Security "starttls" or "tls"; To: addresses separated by commas
    bool MailOn = false, MailNotices = false, MailWarnings = false, MailFaults = false;
    QString MailServer, MailSecurity, MailUser, MailPassword, MailFrom, MailTo;
    int MailPort = 0;
    // [Alerts]: quiet hours from QuietStart to QuietEnd o'clock, local time (equal: none); the most
    // messages the outbox holds; CaFile: an extra certificate authority for servers of one's own
    int AlertQuietStart = 0, AlertQuietEnd = 0, AlertOutboxLimit = 0;
    QString AlertCaFile;
};

extern SConfig Config;

namespace ConfigDefaults {
inline const QString DevDialCMD = QStringLiteral("echo \"begin;connection0:pppoe:command/start;end\" | cm_cli");
inline const QString PoeDropCMD = QStringLiteral("echo \"begin;connection0:pppoe:command/stop;end\" | cm_cli");
inline const QString DynDNSServer = QStringLiteral("members.dyndns.org");
// The update server of a new settings file; a file without the key keeps DynDNSServer (plain http).
inline const QString NewFileDynDNSServer = QStringLiteral("https://members.dyndns.org");
} // namespace ConfigDefaults

// Where a string setting loses its leading and trailing blanks and control characters.
enum SettingTrim : unsigned {
    TrimOnLoad = 1,     // read from the file
    TrimOnSave = 2,     // written to the file
    TrimFromDialog = 4, // taken from the settings dialog
};

// One INI key and the SConfig field it holds.
struct SettingKey {
    struct Element { // one entry of an array field
        std::array<QString, 5> SConfig::*Array;
        int Index;
    };
    using Field = std::variant<bool SConfig::*, int SConfig::*, QString SConfig::*, QDateTime SConfig::*, Element,
                               bool AlarmSettings::*, int AlarmSettings::*>; // the last two: of Config.Alarms

    QString Section{}, Key{};
    Field Member{};
    QVariant Default{};   // a date-time's default is the current time
    unsigned Trimmed = 0; // SettingTrim flags
    bool Scrambled = false;
    // An integer read outside this range takes the default.
    int Minimum = std::numeric_limits<int>::min(), Maximum = std::numeric_limits<int>::max();

    QVariant Get(const SConfig &config) const;
    void Set(SConfig &config, const QVariant &value) const;
};

// Every key in the order a fresh file is written; LoadConfig reads EncryptPass before the others.
const std::vector<SettingKey> &SettingKeys();
// The key of that name, or of "Section/Key" where a name is in several sections (the first of them
// answers to the bare name); nullptr for an unknown name.
const SettingKey *FindSettingKey(QStringView key);
// The default of a key of the table.
QVariant SettingDefault(QStringView key);

// The INI file that LoadConfig, SaveConfig and StoreDynDNSRegistration use
// (Paths::IniPath() unless set).
QString ConfigPath();
// The line history database, beside the settings file: one per home folder.
QString HistoryDatabasePath();
void SetConfigPath(const QString &path);
// The main window's frame into Config and the settings file, nothing else written.
void StoreWindowFrame(int left, int top, int width, int height);

// Leading and trailing blanks and control characters removed.
QString TrimmedSetting(const QString &text);

// False when the file is larger than IniFile::MaxBytes: nothing is read, the defaults stay and
// SaveConfig leaves the file alone (it throws).
bool LoadConfig();
void SaveConfig(); // in one atomic replacement of the file; throws FileError, the file then unchanged
bool ModemSettingsComplete();
bool DynDNSSettingsComplete();
void StoreDynDNSRegistration(const QString &address);
