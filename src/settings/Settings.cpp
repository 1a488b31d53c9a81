/*
 * Loads and stores the program's settings, driven by one table that gives each key its section,
 * field, default, range and text treatment. settingKeys builds the table once; readKey and
 * writeKey then move single values between the ini file and the global Config, choosing the
 * conversion by the type of the field that fieldOf points to. Loading needs EncryptPass before the
 * secrets, and saving sets it before writing them. A few functions store just some keys, so that
 * other changes in Config do not reach the file with them.
 */
#include "Settings.h"

#include "base/Clock.h"
#include "base/DateText.h"
#include "base/IniFile.h"
#include "base/Scrambler.h"
#include "platform/Paths.h"

#include <QFileInfo>
#include <algorithm>

// LoadConfig fills it and SaveConfig writes it back; the storing functions below change it and the
// file together.
SConfig Config;

namespace {

using namespace Qt::Literals::StringLiterals;

// Empty until SetConfigPath is called; ConfigPath then falls back to the platform's default place.
QString configPath;

const QString Settings = u"Settings"_s;
const QString DynDNS = u"DynDNS"_s;
const QString SyslogD = u"SyslogD"_s;
const QString SNMP = u"SNMP"_s;
const QString Extra = u"EXTRA"_s;
const QString Commands = u"Commands"_s;
const QString History = u"History"_s;
const QString Alarms = u"Alarms"_s;

// A missing or unreadable time becomes the present one, so the field gets a usable value either
// way.
QDateTime readDateTime(const IniFile &ini, const QString &section, const QString &key)
{
    return ParseDateTimeText(ini.ReadString(section, key, QString())).value_or(Clock::Now());
}

void writeDateTime(IniFile &ini, const QString &section, const QString &key, const QDateTime &value)
{
    ini.WriteString(section, key, DateTimeText(value));
}

// Joins several lambdas into one visitor for std::visit. The using line brings all their call
// operators into one overload set; without it a call would be ambiguous between the bases.
template <typename... F> struct Overload : F... {
    using F::operator()...;
};
template <typename... F> Overload(F...) -> Overload<F...>; // clang before 17 deduces no aggregates

using FieldRef = std::variant<bool *, int *, QString *, QDateTime *>;

// Gives a pointer to the key's field inside c, valid as long as c is. The variant's alternative
// tells readKey and writeKey which type to convert to. The AlarmSettings overloads are exact
// matches and win over the generic one, which could not compile for them: their members belong to
// c.Alarms and not to c itself.
FieldRef fieldOf(SConfig &c, const SettingKey &key)
{
    return std::visit(Overload{[&](SettingKey::Element e) -> FieldRef { return &(c.*e.Array)[e.Index]; },
                               [&](bool AlarmSettings::*member) -> FieldRef { return &(c.Alarms.*member); },
                               [&](int AlarmSettings::*member) -> FieldRef { return &(c.Alarms.*member); },
                               [&](auto member) -> FieldRef { return &(c.*member); }},
                      key.Member);
}

// The key whose field is named like the key.
#define KEY(section, name) .Section = section, .Key = QStringLiteral(#name), .Member = &SConfig::name

// [Alarms]: the figures, then the switches, in the order files have them: HoldSamples after the
// first figure, Notify before the quota rules.
std::vector<SettingKey> alarmKeys()
{
    // The defaults come from a default-constructed AlarmSettings, so a number changed in the
    // struct changes here too: marginDb = 6 gives MarginDb the default 6.
    const AlarmSettings defaults;
    const auto figure = [&defaults](const char *key, int AlarmSettings::*member, int maximum) {
        return SettingKey{.Section = Alarms,
                          .Key = QString::fromLatin1(key),
                          .Member = member,
                          .Default = defaults.*member,
                          .Minimum = 1,
                          .Maximum = maximum};
    };
    const auto toggle = [&defaults](const char *key, bool AlarmSettings::*member) {
        return SettingKey{
            .Section = Alarms, .Key = QString::fromLatin1(key), .Member = member, .Default = defaults.*member};
    };
    // Two lists are filled in one pass over the rules, because a rule's figure and its switch end
    // up in different halves of the section.
    std::vector<SettingKey> figures, switches;
    for (const AlarmRuleRow &row : AlarmRuleRows()) {
        if (row.figureKey) {
            figures.push_back(figure(row.figureKey, row.figure, row.figureMaximum));
            // The size is 1 only right after MarginDb went in, so the order becomes MarginDb,
            // HoldSamples, ResyncsPerHour and so on.
            if (figures.size() == 1)
                figures.push_back(figure("HoldSamples", &AlarmSettings::holdSamples, 1000));
        }
        // Places Notify between DynDnsRefused and Quota80. It hangs on the rule and not on a
        // position, so rows added before QuotaWarning do not disturb it.
        if (row.rule == AlarmRule::QuotaWarning)
            switches.push_back(toggle("Notify", &AlarmSettings::notify));
        switches.push_back(toggle(row.key, row.enabled));
    }
    figures.insert(figures.end(), switches.begin(), switches.end());
    return figures;
}

// Builds the table in the order in which SaveConfig writes the keys. A key without .Default has an
// invalid QVariant, which reads as an empty text, false or 0. An integer key's default should lie
// within its own range, as readKey falls back to it without a further check.
std::vector<SettingKey> settingKeys()
{
    // Leaves out TrimOnSave: writeKey stores such a text as it stands in the field, and the blanks
    // go at the next load.
    const unsigned trimmedText = TrimOnLoad | TrimFromDialog;
    // Scrambled marks the secrets. readText returns an unscrambled value before it looks at
    // Trimmed, so TrimOnLoad on such a key would work only on a file with plain secrets.
    std::vector<SettingKey> keys = {
        {KEY(Settings, IP), .Trimmed = TrimOnLoad},
        {KEY(Settings, Pass), .Scrambled = true},
        {KEY(Settings, Login), .Default = u"root"_s, .Scrambled = true},
        {KEY(Settings, Port), .Default = 23},
        {KEY(Settings, AutoWin), .Default = false},
        {KEY(Settings, AutoTelnet), .Default = true},
        {KEY(Settings, MinimizeOnStart), .Default = false},
        {KEY(Settings, DialOnStart), .Default = false},
        {KEY(Settings, HangUpOnEnd), .Default = false},
        {KEY(Settings, TelnetTimeOut), .Default = 5},
        {KEY(Settings, StartupPause), .Default = 60},
        {KEY(Settings, QueryTime), .Default = 60},
        {KEY(Settings, AutoReconnect), .Default = true},

        {KEY(DynDNS, UseDynDNS), .Default = false},
        {KEY(DynDNS, Timeout), .Default = 60},
        {KEY(DynDNS, User), .Trimmed = trimmedText},
        {KEY(DynDNS, Password), .Trimmed = TrimFromDialog, .Scrambled = true},
        {KEY(DynDNS, Domain), .Trimmed = TrimFromDialog},
        {KEY(DynDNS, Wildcard), .Default = false},
        {KEY(DynDNS, LastIP)},
        {KEY(DynDNS, LastTime)},
        {KEY(DynDNS, StopDynDNSError), .Default = true},
        {KEY(DynDNS, LogDynDNS), .Default = true},
        {KEY(DynDNS, ShowDynDNS), .Default = false},
        {KEY(DynDNS, Server), .Default = ConfigDefaults::DynDNSServer, .Trimmed = TrimOnLoad},
        {KEY(DynDNS, RefreshDays), .Default = 25, .Minimum = 0, .Maximum = 365},
        {KEY(DynDNS, StoppedBy), .Trimmed = TrimOnLoad},

        {KEY(SyslogD, SyslogDON), .Default = false},
        {KEY(SyslogD, SyslogDShow), .Default = true},
        {KEY(SyslogD, SyslogDFile), .Default = true},
        {KEY(SyslogD, SyslogSimple), .Default = false},
        {KEY(SyslogD, SyslogDPort), .Default = 514},
        {KEY(SyslogD, SyslogDAnySender), .Default = false},
        {KEY(SyslogD, SyslogDFileMB), .Default = 100, .Minimum = 1, .Maximum = 100000},

        {KEY(SNMP, SNMPEnabled), .Default = false},
        {KEY(SNMP, SNMPTimer), .Default = 1},
        {KEY(SNMP, SNMPIncoming), .Default = u"1.3.6.1.2.1.2.2.1.10.1"_s, .Trimmed = trimmedText},
        {KEY(SNMP, SNMPOutgoing), .Default = u"1.3.6.1.2.1.2.2.1.16.1"_s, .Trimmed = trimmedText},
        {KEY(SNMP, SNMPUptime), .Default = u"1.3.6.1.2.1.1.3"_s, .Trimmed = trimmedText},
        {KEY(SNMP, SNMPShow), .Default = true},
        {KEY(SNMP, SNMPCommunity), .Default = u"public"_s, .Trimmed = trimmedText},
        {KEY(SNMP, SNMPBits), .Default = false},
        {KEY(SNMP, SNMPCommonAxis), .Default = true},
        {KEY(SNMP, SNMPCountersVisible), .Default = true},
        // 0x00BBGGRR; anything else (a system colour, none) is no colour to draw with.
        {KEY(SNMP, SNMPInColor), .Default = 0x8000, .Minimum = 0, .Maximum = 0xFFFFFF},
        {KEY(SNMP, SNMPOutColor), .Default = 0xFF0000, .Minimum = 0, .Maximum = 0xFFFFFF},
        {KEY(SNMP, SNMPPort), .Default = 161},

        {KEY(Extra, TarselLog), .Default = false},
        {KEY(Extra, EncryptPass), .Default = false},
        {KEY(Extra, TelenetFont), .Default = u"Terminal"_s, .Trimmed = TrimOnLoad | TrimOnSave},
        {KEY(Extra, TelenetFontSize), .Default = 12},
        {KEY(Extra, DevDialCMD), .Default = ConfigDefaults::DevDialCMD, .Trimmed = trimmedText | TrimOnSave},
        {KEY(Extra, PoeDropCMD), .Default = ConfigDefaults::PoeDropCMD, .Trimmed = trimmedText | TrimOnSave},
        {KEY(Extra, NoBlinkIcon), .Default = false},
        {KEY(Extra, Language), .Default = u"Russian.lng"_s, .Trimmed = TrimOnLoad | TrimOnSave},
        {KEY(Extra, MainOnTop), .Default = false},
        {KEY(Extra, PPPConnectionTime), .Default = 10},
        {KEY(Extra, ShowLQ), .Default = true},
        {KEY(Extra, ShowIpAcc), .Default = true},
        {KEY(Extra, WindowLeft), .Default = 0, .Minimum = -100000, .Maximum = 100000},
        {KEY(Extra, WindowTop), .Default = 0, .Minimum = -100000, .Maximum = 100000},
        {KEY(Extra, WindowWidth), .Default = 0, .Minimum = 0, .Maximum = 100000},
        {KEY(Extra, WindowHeight), .Default = 0, .Minimum = 0, .Maximum = 100000},
    };
    // Keys count from 1 and array elements from 0: i = 0 gives UCommand1 and UCommand1Name for
    // element 0, i = 4 gives UCommand5. The bound has to stay within the size of both arrays.
    for (int i = 0; i < 5; ++i) {
        const QString number = QString::number(i + 1);
        keys.push_back({.Section = Commands,
                        .Key = "UCommand"_L1 + number,
                        .Member = SettingKey::Element{&SConfig::UCommand, i},
                        .Trimmed = trimmedText});
        keys.push_back({.Section = Commands,
                        .Key = "UCommand"_L1 + number + "Name"_L1,
                        .Member = SettingKey::Element{&SConfig::UCommandName, i},
                        .Trimmed = trimmedText});
    }
    keys.push_back({KEY(Commands, ShowCommands), .Default = true});
    keys.push_back({KEY(Commands, LogCommands), .Default = false});
    // These keys are spelled out because their names differ from their fields: KEY would have
    // produced HistoryEnabled where the file has Enabled.
    keys.insert(keys.end(),
                {{.Section = History, .Key = u"Enabled"_s, .Member = &SConfig::HistoryEnabled, .Default = true},
                 {.Section = History,
                  .Key = u"SampleSeconds"_s,
                  .Member = &SConfig::HistorySampleSeconds,
                  .Default = 60,
                  .Minimum = 10,
                  .Maximum = 3600},
                 {.Section = History,
                  .Key = u"KeepDays"_s,
                  .Member = &SConfig::HistoryKeepDays,
                  .Default = 400,
                  .Minimum = 1,
                  .Maximum = 100000},
                 {.Section = History, .Key = u"Show"_s, .Member = &SConfig::HistoryShow, .Default = true}});
    const std::vector<SettingKey> alarms = alarmKeys();
    keys.insert(keys.end(), alarms.begin(), alarms.end());
    const QString usage = u"Usage"_s;
    // BillingDay stops at 28, the last day that every month has.
    keys.insert(
        keys.end(),
        {{.Section = usage,
          .Key = u"QuotaGiB"_s,
          .Member = &SConfig::UsageQuotaGiB,
          .Default = 0,
          .Minimum = 0,
          .Maximum = 1000000},
         {.Section = usage,
          .Key = u"BillingDay"_s,
          .Member = &SConfig::UsageBillingDay,
          .Default = 1,
          .Minimum = 1,
          .Maximum = 28},
         {.Section = usage,
          .Key = u"Direction"_s,
          .Member = &SConfig::UsageDirection,
          .Default = u"both"_s,
          .Trimmed = TrimOnLoad},
         {.Section = usage, .Key = u"WarnedPeriod"_s, .Member = &SConfig::UsageWarnedPeriod, .Trimmed = TrimOnLoad},
         {.Section = usage,
          .Key = u"ExceededPeriod"_s,
          .Member = &SConfig::UsageExceededPeriod,
          .Trimmed = TrimOnLoad}});
    keys.push_back({.Section = u"Metrics"_s,
                    .Key = u"Listen"_s,
                    .Member = &SConfig::MetricsListen,
                    .Trimmed = TrimOnLoad | TrimFromDialog});
    // Listen, User and Password also occur in other sections, so FindSettingKey needs the form
    // "Web/User" to reach these.
    const QString web = u"Web"_s;
    keys.insert(
        keys.end(),
        {{.Section = web, .Key = u"Listen"_s, .Member = &SConfig::WebListen, .Trimmed = TrimOnLoad | TrimFromDialog},
         {.Section = web, .Key = u"User"_s, .Member = &SConfig::WebUser, .Trimmed = TrimOnLoad | TrimFromDialog},
         {.Section = web, .Key = u"Password"_s, .Member = &SConfig::WebPassword, .Scrambled = true},
         {.Section = web, .Key = u"MetricsNeedLogin"_s, .Member = &SConfig::WebMetricsNeedLogin, .Default = false}});
    const QString mqtt = u"MQTT"_s;
    // MqttResyncs gives only a lower limit; its upper one is whatever SettingKey has by default.
    keys.insert(keys.end(), {{KEY(mqtt, MqttHost), .Trimmed = trimmedText},
                             {KEY(mqtt, MqttPort), .Default = 1883, .Minimum = 1, .Maximum = 65535},
                             {KEY(mqtt, MqttTLS), .Default = false},
                             {KEY(mqtt, MqttUser), .Trimmed = trimmedText},
                             {KEY(mqtt, MqttPassword), .Trimmed = TrimFromDialog, .Scrambled = true},
                             {KEY(mqtt, MqttTopicPrefix), .Default = u"tarmon"_s, .Trimmed = trimmedText},
                             {KEY(mqtt, MqttStateMinutes), .Default = 5, .Minimum = 1, .Maximum = 1440},
                             {KEY(mqtt, MqttResyncs), .Default = 0, .Minimum = 0}});
    const QString webhook = u"Webhook"_s, mail = u"Mail"_s, alerts = u"Alerts"_s;
    // Adds the three severity switches of one alert channel, notices off and the other two on. The
    // prefix is part of the key: "Mail" gives MailNotices, MailWarnings and MailFaults. It appends
    // to keys at the moment of the call, so the place of the call decides their place in the file.
    const auto severities = [&keys](const QString &section, const QString &prefix, bool SConfig::*notices,
                                    bool SConfig::*warnings, bool SConfig::*faults) {
        keys.push_back({.Section = section, .Key = prefix + "Notices"_L1, .Member = notices, .Default = false});
        keys.push_back({.Section = section, .Key = prefix + "Warnings"_L1, .Member = warnings, .Default = true});
        keys.push_back({.Section = section, .Key = prefix + "Faults"_L1, .Member = faults, .Default = true});
    };
    keys.insert(keys.end(), {{KEY(webhook, WebhookOn), .Default = false},
                             {KEY(webhook, WebhookPreset), .Default = u"json"_s, .Trimmed = TrimOnLoad},
                             {KEY(webhook, WebhookUrl), .Trimmed = trimmedText},
                             {KEY(webhook, WebhookToken), .Trimmed = TrimFromDialog, .Scrambled = true},
                             {KEY(webhook, WebhookChat), .Trimmed = trimmedText}});
    severities(webhook, u"Webhook"_s, &SConfig::WebhookNotices, &SConfig::WebhookWarnings, &SConfig::WebhookFaults);
    keys.insert(keys.end(), {{KEY(mail, MailOn), .Default = false},
                             {KEY(mail, MailServer), .Trimmed = trimmedText},
                             {KEY(mail, MailPort), .Default = 587, .Minimum = 1, .Maximum = 65535},
                             {KEY(mail, MailSecurity), .Default = u"starttls"_s, .Trimmed = TrimOnLoad},
                             {KEY(mail, MailUser), .Trimmed = trimmedText},
                             {KEY(mail, MailPassword), .Scrambled = true},
                             {KEY(mail, MailFrom), .Trimmed = trimmedText},
                             {KEY(mail, MailTo), .Trimmed = trimmedText}});
    severities(mail, u"Mail"_s, &SConfig::MailNotices, &SConfig::MailWarnings, &SConfig::MailFaults);
    // Both ends are whole hours from 0 to 23, and 24 would be refused like any other value out of
    // range.
    keys.insert(keys.end(), {{KEY(alerts, AlertQuietStart), .Default = 0, .Minimum = 0, .Maximum = 23},
                             {KEY(alerts, AlertQuietEnd), .Default = 0, .Minimum = 0, .Maximum = 23},
                             {KEY(alerts, AlertOutboxLimit), .Default = 1000, .Minimum = 10, .Maximum = 100000},
                             {KEY(alerts, AlertCaFile), .Trimmed = trimmedText}});
    return keys;
}

#undef KEY

// Reads a text and undoes the scrambling where the file uses it. Unscramble gets only text that
// really came from the file: the default is plain, and unscrambling it would garble it.
QString readText(const IniFile &ini, const SettingKey &key, bool encrypted)
{
    const QString text = ini.ReadString(key.Section, key.Key, key.Default.toString());
    if (key.Scrambled && encrypted && ini.KeyExists(key.Section, key.Key))
        return Unscramble(text); // a missing login stays "root"
    return key.Trimmed & TrimOnLoad ? TrimmedSetting(text) : text;
}

// Reads one key into its field of c. For a secret, c.EncryptPass must already hold the file's
// value, which is why LoadConfig reads that key first.
void readKey(const IniFile &ini, const SettingKey &key, SConfig &c)
{
    const bool encrypted = c.EncryptPass;
    std::visit(Overload{[&](bool *v) { *v = ini.ReadBool(key.Section, key.Key, key.Default.toBool()); },
                        [&](int *v) {
                            // A number out of range is replaced by the default and not moved to
                            // the nearest limit: SampleSeconds=5 gives 60, not 10.
                            const int value = ini.ReadInteger(key.Section, key.Key, key.Default.toInt());
                            *v = value >= key.Minimum && value <= key.Maximum ? value : key.Default.toInt();
                        },
                        [&](QString *v) { *v = readText(ini, key, encrypted); },
                        [&](QDateTime *v) { *v = readDateTime(ini, key.Section, key.Key); }},
               fieldOf(c, key));
}

// Writes one field to its key. Secrets are scrambled whatever EncryptPass says, so a caller that
// writes them must also set and write that flag, as SaveConfig does. c is not const only because
// fieldOf hands out writable pointers; nothing in it is changed.
void writeKey(IniFile &ini, const SettingKey &key, SConfig &c)
{
    std::visit(Overload{[&](bool *v) { ini.WriteBool(key.Section, key.Key, *v); },
                        [&](int *v) { ini.WriteInteger(key.Section, key.Key, *v); },
                        [&](QString *v) {
                            // Only the written text is trimmed; the field keeps its blanks until
                            // the next load.
                            const QString text = key.Trimmed & TrimOnSave ? TrimmedSetting(*v) : *v;
                            ini.WriteString(key.Section, key.Key, key.Scrambled ? Scramble(text) : text);
                        },
                        [&](QDateTime *v) { writeDateTime(ini, key.Section, key.Key, *v); }},
               fieldOf(c, key));
}

} // namespace

// Gives the field's value as a QVariant of the field's own type. It repeats the cases of fieldOf
// for a const config, so a new kind of member has to be added in both places.
QVariant SettingKey::Get(const SConfig &config) const
{
    return std::visit(Overload{[&](Element e) { return QVariant((config.*e.Array)[e.Index]); },
                               [&](bool AlarmSettings::*member) { return QVariant(config.Alarms.*member); },
                               [&](int AlarmSettings::*member) { return QVariant(config.Alarms.*member); },
                               [&](auto member) { return QVariant::fromValue(config.*member); }},
                      Member);
}

// Converts the value to the field's type and stores it. Neither the range nor the trimming flags
// are applied here, so the caller has to see to them. A value that QVariant cannot convert sets
// the field to an empty text, 0 or false.
void SettingKey::Set(SConfig &config, const QVariant &value) const
{
    std::visit([&](auto *v) { *v = value.value<std::remove_pointer_t<decltype(v)>>(); }, fieldOf(config, *this));
}

// The table is built at the first call and never changes afterwards, so pointers into it, such as
// those from FindSettingKey, stay valid until the program ends.
const std::vector<SettingKey> &SettingKeys()
{
    static const std::vector<SettingKey> keys = settingKeys();
    return keys;
}

// Finds a key by "Section/Key" or by its bare name, case-sensitively, and gives null when there is
// none. A bare name that occurs in several sections gives the first in table order: "User" is the
// one of DynDNS, "Web/User" the other.
const SettingKey *FindSettingKey(QStringView key)
{
    const auto &keys = SettingKeys();
    const qsizetype slash = key.indexOf(u'/');
    const QStringView section = slash < 0 ? QStringView() : key.left(slash);
    const QStringView name = slash < 0 ? key : key.mid(slash + 1);
    const auto found = std::find_if(keys.begin(), keys.end(), [&](const SettingKey &k) {
        return k.Key.compare(name) == 0 && (slash < 0 || k.Section.compare(section) == 0);
    });
    return found == keys.end() ? nullptr : &*found;
}

// An unknown key stops a debug build at the assertion; a release build gets an invalid QVariant,
// the same as for a known key without a default.
QVariant SettingDefault(QStringView key)
{
    const SettingKey *found = FindSettingKey(key);
    Q_ASSERT(found);
    return found ? found->Default : QVariant();
}

// Cuts blanks and control characters, all codes up to the space, from both ends and leaves those
// inside: a tab, "a b" and a line feed give "a b". Other Unicode blanks, such as the no-break
// space, stay. A text of nothing but blanks becomes empty, since begin then meets end.
QString TrimmedSetting(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].unicode() <= ' ')
        ++begin;
    while (end > begin && text[end - 1].unicode() <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

QString ConfigPath()
{
    return configPath.isEmpty() ? Paths::IniPath() : configPath;
}

// The database lies beside the settings file in use, so another path given to SetConfigPath moves
// it too.
QString HistoryDatabasePath()
{
    return QFileInfo(ConfigPath()).absolutePath() + u"/History.sqlite"_s;
}

// Call it before LoadConfig: it reads nothing itself, so Config would keep the values of the
// former file. An empty path brings back the default one.
void SetConfigPath(const QString &path)
{
    configPath = path;
}

// Fills Config from the settings file, with the table's defaults for what is missing. False means
// that the file was too large; Config is then left as it was.
bool LoadConfig()
{
    // Noted before the file is opened, and used only after the keys are read.
    const bool newFile = !QFileInfo::exists(ConfigPath());
    const IniFile ini(ConfigPath());
    if (ini.TooLarge())
        return false;
    const std::vector<SettingKey> &keys = SettingKeys();
    // Whether the secrets are scrambled is known before they are read.
    readKey(ini, *std::ranges::find(keys, QStringLiteral("EncryptPass"), &SettingKey::Key), Config);
    // EncryptPass is read a second time here, with the same result, so it needs no exception.
    for (const SettingKey &key : keys)
        readKey(ini, key, Config);
    // This has to follow the loop, which has just put the table's default into Server. An existing
    // file that lacks the key keeps that table default.
    if (newFile) // a fresh install sends the DynDNS password over TLS
        Config.Server = ConfigDefaults::NewFileDynDNSServer;
    return true;
}

// Writes the whole table from Config, including values that equal their defaults.
void SaveConfig()
{
    IniFile ini(ConfigPath());
    // writeKey scrambles the secrets in any case, and this flag goes out in the same update. Were
    // it still false, the next load would take the scrambled text for the password itself.
    Config.EncryptPass = true;
    ini.BeginUpdate(); // a crash leaves the old file or the new one, never a mix of both
    for (const SettingKey &key : SettingKeys())
        writeKey(ini, key, Config);
    ini.EndUpdate();
}

// Keeps the window's place and size in Config and writes just these to the file, so that settings
// changed but not yet saved are not stored along with them.
void StoreWindowFrame(int left, int top, int width, int height)
{
    Config.WindowLeft = left;
    Config.WindowTop = top;
    Config.WindowWidth = width;
    Config.WindowHeight = height;
    IniFile ini(ConfigPath());
    ini.BeginUpdate();
    // The keys are chosen by the start of their name, in any section: a new key beginning with
    // "Window" would be written here as well.
    for (const SettingKey &key : SettingKeys())
        if (key.Key.startsWith(QLatin1String("Window")))
            writeKey(ini, key, Config);
    ini.EndUpdate();
}

bool ModemSettingsComplete()
{
    return Config.IP.size() >= 7 && !Config.Pass.isEmpty() && !Config.Login.isEmpty();
}

// User, password and domain must all be given; the server is not looked at, nor whether DynDNS is
// switched on.
bool DynDNSSettingsComplete()
{
    return !Config.User.isEmpty() && !Config.Password.isEmpty() && !Config.Domain.isEmpty();
}

// Records the address and the present time as the last registration, in Config and in the file.
// Just these two keys are written, with no pass over the table, so the secrets and EncryptPass in
// the file stay as they are.
void StoreDynDNSRegistration(const QString &address)
{
    Config.LastIP = address;
    Config.LastTime = Clock::Now();
    IniFile ini(ConfigPath());
    ini.WriteString(DynDNS, QStringLiteral("LastIP"), Config.LastIP);
    writeDateTime(ini, DynDNS, QStringLiteral("LastTime"), Config.LastTime);
}
