/*
 * Writes one unquoted row per traffic hour to the caller's stream, whose status is left for the
 * caller to check.
 */
#include "TrafficCsv.h"

#include "linedata/FigureText.h"

#include <QTextStream>

void WriteTrafficCsv(const QVector<TrafficHour> &hours, QTextStream &out)
{
    out.setEncoding(QStringConverter::Utf8);
    out << "hour,in_bytes,out_bytes\n";
    for (const TrafficHour &hour : hours)
        out << UtcTimeText(hour.hour) << ',' << hour.in << ',' << hour.out << '\n';
}
