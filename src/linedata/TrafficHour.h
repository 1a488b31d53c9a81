#pragma once

#include <QVector>
#include <functional>

// The bytes of one hour, as stored.
struct TrafficHour {
    qint64 hour = 0; // UTC seconds of the hour's start
    quint64 in = 0, out = 0;
};

qint64 HourOf(qint64 utcSeconds);

// Reads the stored hours from..to (UTC seconds, both included), in time order.
using TrafficReader = std::function<QVector<TrafficHour>(qint64 from, qint64 to)>;
