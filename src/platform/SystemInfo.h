#pragma once

#include <QString>

// The few facts that differ per operating system; one implementation file per OS.
namespace SystemInfo {
QString ExecutablePath();
// A helper program speaks for the program at path: its name and folder choose the settings file
// and the home folder.
void SpeakFor(const QString &path);
QString UserConfigFolder(); // per-user settings folder, without trailing separator
} // namespace SystemInfo
