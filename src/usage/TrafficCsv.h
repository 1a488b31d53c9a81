#pragma once

#include "linedata/TrafficHour.h"

class QTextStream;

// Traffic hours as CSV: UTF-8, the header "hour,in_bytes,out_bytes", then one row per hour (its
// start in UTC) in the order given.
void WriteTrafficCsv(const QVector<TrafficHour> &hours, QTextStream &out);
