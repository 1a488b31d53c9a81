#pragma once

#include "linedata/LineSample.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

// The line as the tray icon's tooltip sums it up: DS/US rate, DS margin, the line's up-time and
// the time of the last resync. Empty before the first sample.
QString LineHealthText(const std::optional<LineSample> &last, const std::optional<qint64> &lastResync);

struct ActiveAlarm;
// The alarms held, one line each, the worst first (else in the rules' order).
QStringList HeldAlarmLines(QVector<ActiveAlarm> held);
