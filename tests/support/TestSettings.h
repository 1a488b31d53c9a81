#pragma once

// The settings of a fresh install (no INI file in the test's folder), aimed at the modem
// simulator's account on 127.0.0.1.
#include "settings/Settings.h"

#include <QTemporaryDir>

inline void UseFreshSettingsForSimulator(const QTemporaryDir &dir, int telnetTimeOut)
{
    SetConfigPath(dir.filePath(QStringLiteral("none.INI")));
    LoadConfig();
    Config.IP = QStringLiteral("127.0.0.1");
    Config.Pass = QStringLiteral("admin");
    Config.TelnetTimeOut = telnetTimeOut;
}
