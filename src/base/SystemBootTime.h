#pragma once

#include <QtGlobal>

// Milliseconds since the machine booted, sleep included; one implementation file per OS.
qint64 SystemBootMilliseconds();
