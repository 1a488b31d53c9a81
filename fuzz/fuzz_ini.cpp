// The INI reader and LoadConfig on a hostile settings file, then writes into it.
#include "FuzzSupport.h"
#include "base/IniFile.h"
#include "settings/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const QString path = [] {
        fuzz::Quiet();
        const QString p = fuzz::ScratchFolder() + QStringLiteral("Tarmon.ini");
        SetConfigPath(p);
        return p;
    }();
    fuzz::WriteFile(path, fuzz::Bytes(data, size));

    Config = SConfig();
    LoadConfig();
    Config.IP = QStringLiteral("127.0.0.1"); // a fuzzed address could be anybody's
    ModemSettingsComplete();
    DynDNSSettingsComplete();

    IniFile ini(path);
    int value = 0;
    ParseIniInteger(ini.ReadString(QStringLiteral("Settings"), QStringLiteral("Port"), QString()), value);
    ini.ReadBool(QStringLiteral("EXTRA"), QStringLiteral("EncryptPass"), false);
    ini.BeginUpdate(); // written in memory only: the file system would set the pace
    ini.WriteString(QStringLiteral("DynDNS"), QStringLiteral("LastIP"), QStringLiteral("93.180.12.77"));
    ini.WriteString(QStringLiteral("Brand New"), QStringLiteral("Key"), QStringLiteral("1"));
    if (ini.ReadString(QStringLiteral("DynDNS"), QStringLiteral("LastIP"), QString()) !=
            QLatin1String("93.180.12.77") ||
        !ini.KeyExists(QStringLiteral("Brand New"), QStringLiteral("Key")))
        __builtin_trap(); // a written key must read back
    return 0;
}
