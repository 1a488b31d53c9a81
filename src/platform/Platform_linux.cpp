#include "SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace SystemInfo {

QString ExecutablePath()
{
    return QCoreApplication::applicationFilePath();
}

QString UserConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

} // namespace SystemInfo
