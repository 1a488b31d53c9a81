/*
 * Moves the settings between the global Config and an INI file. LoadConfig fills Config, with a
 * default for whatever the file lacks; SaveConfig writes the settings back, and
 * StoreDynDNSRegistration writes just the two values of the last registration. Each of them opens
 * its own IniFile on the current ConfigPath, so a path set by SetConfigPath counts from the next
 * call on. Secrets are plain text in Config and are scrambled only on their way to the file, with
 * the EncryptPass key telling LoadConfig which form it finds.
 */
#include "Configunit.h"

#include "IniFile.h"
#include "Scrambler.h"
#include "platform/Clock.h"
#include "platform/DateText.h"
#include "platform/Paths.h"

// Shared by the whole program. LoadConfig has to run before the values mean anything.
SConfig Config;

namespace {

// Empty stands for the default, Paths::IniPath().
QString configPath;

// IniFile ignores case in names, so the spelling matters only when a section is first created.
// These strings and Config are set up during static initialisation, so LoadConfig must not be
// called from another file's static initialiser.
const QString Settings = QStringLiteral("Settings");
const QString DynDNS = QStringLiteral("DynDNS");
const QString SyslogD = QStringLiteral("SyslogD");
const QString SNMP = QStringLiteral("SNMP");
const QString Extra = QStringLiteral("EXTRA");
const QString Commands = QStringLiteral("Commands");

// The array counts from 0 and the file from 1: index 0 is "UCommand1", index 4 is "UCommand5".
QString commandKey(int index)
{
    return QStringLiteral("UCommand%1").arg(index + 1);
}

// The number stays in the middle: index 0 gives "UCommand1Name".
QString commandNameKey(int index)
{
    return commandKey(index) + QLatin1String("Name");
}

// A missing or unreadable time becomes the current one, so the caller gets a usable time without
// checking.
QDateTime readDateTime(const IniFile &ini, const QString &section, const QString &key)
{
    return ParseDateTimeText(ini.ReadString(section, key, QString())).value_or(Clock::Now());
}

// The text must stay in a form that ParseDateTimeText reads, or the next load would replace the
// stored time with the current one.
void writeDateTime(IniFile &ini, const QString &section, const QString &key, const QDateTime &value)
{
    ini.WriteString(section, key, DateTimeText(value));
}

} // namespace

// Strips blanks and control characters from both ends and keeps those inside. For "  ab " begin
// stops at 2 and end at 4, which leaves "ab". In a text of blanks only, begin runs up to end, the
// second loop does nothing and the result is empty.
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

// Config keeps its values until LoadConfig is called again. An empty path goes back to the
// default.
void SetConfigPath(const QString &path)
{
    configPath = path;
}

void LoadConfig()
{
    const IniFile ini(ConfigPath());
    SConfig &c = Config;
    // Must be read before the first secret, because the lambda below decides by it whether to
    // unscramble.
    c.EncryptPass = ini.ReadBool(Extra, QStringLiteral("EncryptPass"), false);
    // Secrets are not trimmed, as a blank may be part of a password. A scrambled value of odd
    // length comes out empty.
    const auto secret = [&](const QString &section, const QString &key) {
        const QString value = ini.ReadString(section, key, QString());
        return c.EncryptPass ? Unscramble(value) : value;
    };
    // For texts where surrounding blanks carry no meaning. The default is trimmed as well.
    const auto str = [&](const QString &section, const QString &key, const QString &def) {
        return TrimmedSetting(ini.ReadString(section, key, def));
    };

    c.IP = str(Settings, QStringLiteral("IP"), QString());
    c.Pass = secret(Settings, QStringLiteral("Pass"));
    // A missing login is "root" whatever EncryptPass says.
    c.Login = ini.KeyExists(Settings, QStringLiteral("Login")) ? secret(Settings, QStringLiteral("Login"))
                                                               : QStringLiteral("root");
    c.Port = ini.ReadInteger(Settings, QStringLiteral("Port"), 23);
    c.AutoWin = ini.ReadBool(Settings, QStringLiteral("AutoWin"), false);
    c.AutoTelnet = ini.ReadBool(Settings, QStringLiteral("AutoTelnet"), true);
    c.MinimizeOnStart = ini.ReadBool(Settings, QStringLiteral("MinimizeOnStart"), false);
    c.DialOnStart = ini.ReadBool(Settings, QStringLiteral("DialOnStart"), false);
    c.HangUpOnEnd = ini.ReadBool(Settings, QStringLiteral("HangUpOnEnd"), false);
    c.TelnetTimeOut = ini.ReadInteger(Settings, QStringLiteral("TelnetTimeOut"), 5);
    c.StartupPause = ini.ReadInteger(Settings, QStringLiteral("StartupPause"), 60);
    c.QueryTime = ini.ReadInteger(Settings, QStringLiteral("QueryTime"), 60);

    c.UseDynDNS = ini.ReadBool(DynDNS, QStringLiteral("UseDynDNS"), false);
    c.Timeout = ini.ReadInteger(DynDNS, QStringLiteral("Timeout"), 60);
    c.User = str(DynDNS, QStringLiteral("User"), QString());
    c.Password = secret(DynDNS, QStringLiteral("Password"));
    // Read without str, so blanks around the value stay; the same holds for LastIP.
    c.Domain = ini.ReadString(DynDNS, QStringLiteral("Domain"), QString());
    c.Wildcard = ini.ReadBool(DynDNS, QStringLiteral("Wildcard"), false);
    c.LastIP = ini.ReadString(DynDNS, QStringLiteral("LastIP"), QString());
    c.LastTime = readDateTime(ini, DynDNS, QStringLiteral("LastTime"));
    c.StopDynDNSError = ini.ReadBool(DynDNS, QStringLiteral("StopDynDNSError"), true);
    c.LogDynDNS = ini.ReadBool(DynDNS, QStringLiteral("LogDynDNS"), true);
    c.ShowDynDNS = ini.ReadBool(DynDNS, QStringLiteral("ShowDynDNS"), false);
    c.Server = str(DynDNS, QStringLiteral("Server"), ConfigDefaults::DynDNSServer);

    c.SyslogDON = ini.ReadBool(SyslogD, QStringLiteral("SyslogDON"), false);
    c.SyslogDShow = ini.ReadBool(SyslogD, QStringLiteral("SyslogDShow"), true);
    c.SyslogDFile = ini.ReadBool(SyslogD, QStringLiteral("SyslogDFile"), true);
    c.SyslogSimple = ini.ReadBool(SyslogD, QStringLiteral("SyslogSimple"), false);
    // 514 is the standard syslog port. Linux by default lets only privileged processes bind ports
    // below 1024.
    c.SyslogDPort = ini.ReadInteger(SyslogD, QStringLiteral("SyslogDPort"), 514);
    c.SyslogDAnySender = ini.ReadBool(SyslogD, QStringLiteral("SyslogDAnySender"), false);

    c.SNMPEnabled = ini.ReadBool(SNMP, QStringLiteral("SNMPEnabled"), false);
    c.SNMPTimer = ini.ReadInteger(SNMP, QStringLiteral("SNMPTimer"), 1);
    // These two defaults are the standard MIB-II counters ifInOctets and ifOutOctets. The final 1
    // is the interface index, so watching another interface means changing that last number in
    // both.
    c.SNMPIncoming = str(SNMP, QStringLiteral("SNMPIncoming"), QStringLiteral("1.3.6.1.2.1.2.2.1.10.1"));
    c.SNMPOutgoing = str(SNMP, QStringLiteral("SNMPOutgoing"), QStringLiteral("1.3.6.1.2.1.2.2.1.16.1"));
    c.SNMPUptime = str(SNMP, QStringLiteral("SNMPUptime"), QStringLiteral("1.3.6.1.2.1.1.3"));
    c.SNMPCommunity = str(SNMP, QStringLiteral("SNMPCommunity"), QStringLiteral("public"));
    c.SNMPShow = ini.ReadBool(SNMP, QStringLiteral("SNMPShow"), true);
    c.SNMPBits = ini.ReadBool(SNMP, QStringLiteral("SNMPBits"), false);
    c.SNMPCommonAxis = ini.ReadBool(SNMP, QStringLiteral("SNMPCommonAxis"), true);
    c.SNMPCountersVisible = ini.ReadBool(SNMP, QStringLiteral("SNMPCountersVisible"), true);
    c.SNMPInColor = ini.ReadInteger(SNMP, QStringLiteral("SNMPInColor"), 0x8000);
    c.SNMPOutColor = ini.ReadInteger(SNMP, QStringLiteral("SNMPOutColor"), 0xFF0000);
    c.SNMPPort = ini.ReadInteger(SNMP, QStringLiteral("SNMPPort"), 161);

    c.TarselLog = ini.ReadBool(Extra, QStringLiteral("TarselLog"), false);
    c.TelenetFont = str(Extra, QStringLiteral("TelenetFont"), QStringLiteral("Terminal"));
    c.TelenetFontSize = ini.ReadInteger(Extra, QStringLiteral("TelenetFontSize"), 12);
    c.DevDialCMD = str(Extra, QStringLiteral("DevDialCMD"), ConfigDefaults::DevDialCMD);
    c.PoeDropCMD = str(Extra, QStringLiteral("PoeDropCMD"), ConfigDefaults::PoeDropCMD);
    c.NoBlinkIcon = ini.ReadBool(Extra, QStringLiteral("NoBlinkIcon"), false);
    c.Language = str(Extra, QStringLiteral("Language"), QStringLiteral("Russian.lng"));
    c.MainOnTop = ini.ReadBool(Extra, QStringLiteral("MainOnTop"), false);
    c.PPPConnectionTime = ini.ReadInteger(Extra, QStringLiteral("PPPConnectionTime"), 10);
    c.ShowLQ = ini.ReadBool(Extra, QStringLiteral("ShowLQ"), true);
    c.ShowIpAcc = ini.ReadBool(Extra, QStringLiteral("ShowIpAcc"), true);

    // Five entries, one for each button of the Commands page. CommandButtonFor tests only for an
    // empty list, so the trimming here is what disables the button of a list made of blanks.
    for (int i = 0; i < 5; ++i) {
        c.UCommand[i] = str(Commands, commandKey(i), QString());
        c.UCommandName[i] = str(Commands, commandNameKey(i), QString());
    }
    c.ShowCommands = ini.ReadBool(Commands, QStringLiteral("ShowCommands"), true);
    c.LogCommands = ini.ReadBool(Commands, QStringLiteral("LogCommands"), false);
}

void SaveConfig()
{
    // Reading the present file first lets keys and comments unknown to this function survive the
    // save.
    IniFile ini(ConfigPath());
    SConfig &c = Config;
    // Saving writes the secrets scrambled whatever form they were loaded in, so a file with plain
    // secrets is converted here. The flag in Config follows suit.
    c.EncryptPass = true;

    ini.WriteString(Settings, QStringLiteral("IP"), c.IP);
    // Only the file gets the scrambled text; Config keeps the plain password, which the rest of
    // the program works with.
    ini.WriteString(Settings, QStringLiteral("Pass"), Scramble(c.Pass));
    ini.WriteString(Settings, QStringLiteral("Login"), Scramble(c.Login));
    ini.WriteInteger(Settings, QStringLiteral("Port"), c.Port);
    ini.WriteBool(Settings, QStringLiteral("AutoWin"), c.AutoWin);
    ini.WriteBool(Settings, QStringLiteral("AutoTelnet"), c.AutoTelnet);
    ini.WriteBool(Settings, QStringLiteral("MinimizeOnStart"), c.MinimizeOnStart);
    ini.WriteBool(Settings, QStringLiteral("DialOnStart"), c.DialOnStart);
    ini.WriteBool(Settings, QStringLiteral("HangUpOnEnd"), c.HangUpOnEnd);
    ini.WriteInteger(Settings, QStringLiteral("TelnetTimeOut"), c.TelnetTimeOut);
    ini.WriteInteger(Settings, QStringLiteral("StartupPause"), c.StartupPause);
    ini.WriteInteger(Settings, QStringLiteral("QueryTime"), c.QueryTime);

    ini.WriteBool(DynDNS, QStringLiteral("UseDynDNS"), c.UseDynDNS);
    ini.WriteInteger(DynDNS, QStringLiteral("Timeout"), c.Timeout);
    ini.WriteString(DynDNS, QStringLiteral("User"), c.User);
    ini.WriteString(DynDNS, QStringLiteral("Password"), Scramble(c.Password));
    ini.WriteString(DynDNS, QStringLiteral("Domain"), c.Domain);
    ini.WriteBool(DynDNS, QStringLiteral("Wildcard"), c.Wildcard);
    ini.WriteString(DynDNS, QStringLiteral("LastIP"), c.LastIP);
    writeDateTime(ini, DynDNS, QStringLiteral("LastTime"), c.LastTime);
    ini.WriteBool(DynDNS, QStringLiteral("StopDynDNSError"), c.StopDynDNSError);
    ini.WriteBool(DynDNS, QStringLiteral("LogDynDNS"), c.LogDynDNS);
    ini.WriteBool(DynDNS, QStringLiteral("ShowDynDNS"), c.ShowDynDNS);
    ini.WriteString(DynDNS, QStringLiteral("Server"), c.Server);

    ini.WriteBool(SyslogD, QStringLiteral("SyslogDON"), c.SyslogDON);
    ini.WriteBool(SyslogD, QStringLiteral("SyslogDShow"), c.SyslogDShow);
    ini.WriteBool(SyslogD, QStringLiteral("SyslogDFile"), c.SyslogDFile);
    ini.WriteBool(SyslogD, QStringLiteral("SyslogSimple"), c.SyslogSimple);
    ini.WriteInteger(SyslogD, QStringLiteral("SyslogDPort"), c.SyslogDPort);
    ini.WriteBool(SyslogD, QStringLiteral("SyslogDAnySender"), c.SyslogDAnySender);

    ini.WriteBool(SNMP, QStringLiteral("SNMPEnabled"), c.SNMPEnabled);
    ini.WriteInteger(SNMP, QStringLiteral("SNMPTimer"), c.SNMPTimer);
    ini.WriteString(SNMP, QStringLiteral("SNMPIncoming"), c.SNMPIncoming);
    ini.WriteString(SNMP, QStringLiteral("SNMPOutgoing"), c.SNMPOutgoing);
    ini.WriteString(SNMP, QStringLiteral("SNMPUptime"), c.SNMPUptime);
    ini.WriteBool(SNMP, QStringLiteral("SNMPShow"), c.SNMPShow);
    ini.WriteString(SNMP, QStringLiteral("SNMPCommunity"), c.SNMPCommunity);
    ini.WriteBool(SNMP, QStringLiteral("SNMPBits"), c.SNMPBits);
    ini.WriteBool(SNMP, QStringLiteral("SNMPCommonAxis"), c.SNMPCommonAxis);
    ini.WriteBool(SNMP, QStringLiteral("SNMPCountersVisible"), c.SNMPCountersVisible);
    ini.WriteInteger(SNMP, QStringLiteral("SNMPInColor"), c.SNMPInColor);
    ini.WriteInteger(SNMP, QStringLiteral("SNMPOutColor"), c.SNMPOutColor);
    ini.WriteInteger(SNMP, QStringLiteral("SNMPPort"), c.SNMPPort);

    ini.WriteBool(Extra, QStringLiteral("TarselLog"), c.TarselLog);
    // Has to agree with the Scramble calls in this function: with false here, the next load would
    // take the letter pairs for the password itself.
    ini.WriteBool(Extra, QStringLiteral("EncryptPass"), true);
    // This and the other texts of the section are trimmed on the way out. Texts such as IP and
    // User are written as they stand and lose their outer blanks at the next load.
    ini.WriteString(Extra, QStringLiteral("TelenetFont"), TrimmedSetting(c.TelenetFont));
    ini.WriteInteger(Extra, QStringLiteral("TelenetFontSize"), c.TelenetFontSize);
    ini.WriteString(Extra, QStringLiteral("DevDialCMD"), TrimmedSetting(c.DevDialCMD));
    ini.WriteString(Extra, QStringLiteral("PoeDropCMD"), TrimmedSetting(c.PoeDropCMD));
    ini.WriteBool(Extra, QStringLiteral("NoBlinkIcon"), c.NoBlinkIcon);
    ini.WriteString(Extra, QStringLiteral("Language"), TrimmedSetting(c.Language));
    ini.WriteBool(Extra, QStringLiteral("MainOnTop"), c.MainOnTop);
    ini.WriteInteger(Extra, QStringLiteral("PPPConnectionTime"), c.PPPConnectionTime);
    ini.WriteBool(Extra, QStringLiteral("ShowLQ"), c.ShowLQ);
    ini.WriteBool(Extra, QStringLiteral("ShowIpAcc"), c.ShowIpAcc);

    // Using the same key helpers as LoadConfig keeps the names in step on both sides.
    for (int i = 0; i < 5; ++i) {
        ini.WriteString(Commands, commandKey(i), c.UCommand[i]);
        ini.WriteString(Commands, commandNameKey(i), c.UCommandName[i]);
    }
    ini.WriteBool(Commands, QStringLiteral("ShowCommands"), c.ShowCommands);
    ini.WriteBool(Commands, QStringLiteral("LogCommands"), c.LogCommands);
}

bool ModemSettingsComplete()
{
    return Config.IP.size() >= 7 && !Config.Pass.isEmpty() && !Config.Login.isEmpty();
}

// Server is not part of the test; LoadConfig has a default for it.
bool DynDNSSettingsComplete()
{
    return !Config.User.isEmpty() && !Config.Password.isEmpty() && !Config.Domain.isEmpty();
}

// Writes two keys instead of calling SaveConfig, so other changes in Config do not reach the file
// through this call. Config is updated first and keeps the new values even if a write throws.
void StoreDynDNSRegistration(const QString &address)
{
    Config.LastIP = address;
    // The clock is read once, so Config and the file get the same moment.
    Config.LastTime = Clock::Now();
    IniFile ini(ConfigPath());
    ini.WriteString(DynDNS, QStringLiteral("LastIP"), Config.LastIP);
    writeDateTime(ini, DynDNS, QStringLiteral("LastTime"), Config.LastTime);
}
