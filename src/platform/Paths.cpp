/*
 * Derives the home folder, settings path, log folder and title from the executable's path or a
 * chosen folder. HomeFolder decides anew at each call, so SetHomeFolder has to run before paths
 * are handed out, or files end up in two places.
 */
#include "Paths.h"

#include "SystemInfo.h"

#include <QDir>
#include <QFileInfo>

namespace Paths {

namespace {
QString chosenHome;
}

void SetHomeFolder(const QString &folder)
{
    chosenHome.clear();
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    // Made absolute now, so a later change of working directory does not move it.
    chosenHome = QDir(folder).absolutePath() + QLatin1Char('/');
}

QString HomeFolder()
{
    if (!chosenHome.isEmpty())
        return chosenHome;
    const QFileInfo exe(SystemInfo::ExecutablePath());
    const QFileInfo exeFolder(exe.absolutePath());
    if (exeFolder.isWritable())
        return exeFolder.absoluteFilePath() + QLatin1Char('/');
    const QString folder = SystemInfo::UserConfigFolder() + QLatin1String("/tarmon");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/');
}

QString IniPath()
{
    return HomeFolder() + QFileInfo(SystemInfo::ExecutablePath()).completeBaseName() + QLatin1String(".INI");
}

QString MakeLogFolder(const QString &folder)
{
    const QString logs = folder + QLatin1String("Logs");
    if (QDir().mkpath(logs) && QFileInfo(logs).isDir())
        return logs + QLatin1Char('/');
    return folder;
}

QString LogFolder()
{
    return MakeLogFolder(HomeFolder());
}

QString AppTitle()
{
    // Cuts at the first dot, unlike IniPath: TARMON.x86.bin gives Tarmon here but TARMON.x86.INI
    // there.
    const QString name = QFileInfo(SystemInfo::ExecutablePath()).fileName().section(QLatin1Char('.'), 0, 0);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

} // namespace Paths
