#pragma once

#include <QVector>
#include <QtGlobal>

// The ticks of a time axis (UTC seconds, shown in local time): a step of whole minutes, hours,
// days, months or years, the finest that leaves every label its width, at round local moments
// (hours from midnight, days from the first of the month, months from January, years from a
// multiple of the step).
class TimeTicks {
public:
    // What a tick's label shows.
    // hours:minutes, day and month, month, year; the day and the time where an axis of hours
    // holds no midnight (its first tick), so that the day is never left out.
    enum class Label { Time, Day, Month, Year, DayTime };

    struct Tick {
        qint64 time;
        Label label;
        bool operator==(const Tick &) const = default;
    };

    // The ticks inside from..to (both included) on an axis of pixels, each label labelWidth wide.
    static QVector<Tick> Of(qint64 from, qint64 to, int pixels, int labelWidth);
};
