// demoini <ini-path> <port>: writes the settings of the demo that runs against the simulator.
#include "settings/Settings.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: demoini <ini-path> <port>\n");
        return 2;
    }
    SetConfigPath(QString::fromLocal8Bit(argv[1]));
    LoadConfig();
    Config.IP = QStringLiteral("127.0.0.1");
    Config.Port = QString::fromLocal8Bit(argv[2]).toInt();
    Config.Login = QStringLiteral("root");
    Config.Pass = QStringLiteral("admin");
    Config.TarselLog = true;
    Config.QueryTime = 10;
    Config.HistorySampleSeconds = 10; // the History page fills while the user watches
    SaveConfig();
    return 0;
}
