#pragma once

#include <QString>

// The few facts that differ per operating system; one implementation file per OS.
namespace SystemInfo {
QString ExecutablePath();
QString UserConfigFolder(); // per-user settings folder, without trailing separator
} // namespace SystemInfo
