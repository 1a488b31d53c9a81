#pragma once

#include <QString>

// Where the program keeps its files. Every folder ends with a '/'.
namespace Paths {
// The folder SetHomeFolder chose; else HomeFolderFor the executable's folder (created on demand).
QString HomeFolder();
// The executable's folder when it is writable and no system folder (a build tree, an unpacked
// archive); else userConfigFolder + "/tarmon/" (an installed program, /usr/bin, /opt ...).
QString HomeFolderFor(const QString &executableFolder, bool writable, const QString &userConfigFolder);
// The folder with its parents; a folder it creates is the user's alone (0700). False when it
// cannot be made.
bool MakePrivateFolder(const QString &folder);
// Settings, logs and history in folder from now on (created on demand); empty: the default again.
void SetHomeFolder(const QString &folder);
// Home folder + executable base name + ".INI".
QString IniPath();
// folder + "Logs/", created with its parents; the folder itself when that fails.
QString MakeLogFolder(const QString &folder);
QString LogFolder();
// The executable's name up to its first dot, first character kept, the rest lower case.
QString AppTitle();
} // namespace Paths
