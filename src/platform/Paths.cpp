/*
 * Works out the folder for the program's files and the names derived from the executable.
 * HomeFolder prefers the folder set by SetHomeFolder and otherwise decides anew at each call
 * through HomeFolderFor; IniPath and LogFolder build on its result. The chosen folder is a plain
 * global without a lock, so it should be set before other code asks for paths.
 */
#include "Paths.h"

#include "SystemInfo.h"

#include <QDir>
#include <QFileInfo>

namespace Paths {

namespace {

QString chosenHome;

// Where a package or an installer puts programs: never a place for settings, logs or history,
// whoever runs the program (root may write there).
const QStringList systemFolders{QStringLiteral("/usr"),  QStringLiteral("/bin"),   QStringLiteral("/sbin"),
                                QStringLiteral("/lib"),  QStringLiteral("/lib64"), QStringLiteral("/opt"),
                                QStringLiteral("/snap"), QStringLiteral("/app"),   QStringLiteral("/nix")};

bool isSystemFolder(const QString &folder)
{
    const QString path = QDir::cleanPath(folder);
    // The added slash keeps the match to whole folder names: /opt/tarmon counts as a system
    // folder, /optional does not.
    for (const QString &system : systemFolders)
        if (path == system || path.startsWith(system + QLatin1Char('/')))
            return true;
    return false;
}

} // namespace

bool MakePrivateFolder(const QString &folder)
{
    // A folder that already exists keeps its permissions.
    if (QFileInfo(folder).isDir())
        return true;
    // Without the clean-up, a trailing slash would make absolutePath return the folder itself, and
    // mkpath would create it with default permissions.
    const QString path = QDir::cleanPath(folder);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The second test accepts a folder that another process created in the meantime.
    return QDir().mkdir(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) ||
           QFileInfo(path).isDir();
}

void SetHomeFolder(const QString &folder)
{
    chosenHome.clear();
    if (folder.isEmpty())
        return;
    MakePrivateFolder(folder);
    chosenHome = QDir(folder).absolutePath() + QLatin1Char('/');
}

QString HomeFolderFor(const QString &executableFolder, bool writable, const QString &userConfigFolder)
{
    if (writable && !isSystemFolder(executableFolder))
        return QDir::cleanPath(executableFolder) + QLatin1Char('/');
    return QDir::cleanPath(userConfigFolder) + QLatin1String("/tarmon/");
}

QString HomeFolder()
{
    if (!chosenHome.isEmpty())
        return chosenHome;
    const QFileInfo exeFolder(QFileInfo(SystemInfo::ExecutablePath()).absolutePath());
    const QString folder =
        HomeFolderFor(exeFolder.absoluteFilePath(), exeFolder.isWritable(), SystemInfo::UserConfigFolder());
    MakePrivateFolder(folder);
    return folder;
}

QString IniPath()
{
    // Only the last suffix is cut here, while AppTitle cuts at the first dot: tarmon.test.bin
    // gives tarmon.test.INI but the title tarmon.
    return HomeFolder() + QFileInfo(SystemInfo::ExecutablePath()).completeBaseName() + QLatin1String(".INI");
}

QString MakeLogFolder(const QString &folder)
{
    const QString logs = folder + QLatin1String("Logs");
    if (MakePrivateFolder(logs) && QFileInfo(logs).isDir())
        return logs + QLatin1Char('/');
    return folder;
}

QString LogFolder()
{
    return MakeLogFolder(HomeFolder());
}

QString AppTitle()
{
    const QString name = QFileInfo(SystemInfo::ExecutablePath()).fileName().section(QLatin1Char('.'), 0, 0);
    if (name.isEmpty())
        return name;
    return name.left(1) + name.mid(1).toLower();
}

} // namespace Paths
