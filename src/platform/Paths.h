#pragma once

#include <QString>

// Where the program keeps its files. Every folder ends with a '/'.
namespace Paths {
// The folder SetHomeFolder chose; else the executable's folder when writable, else the per-user
// folder (created on demand).
QString HomeFolder();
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
