/*
 * Chooses the moments to mark on a time axis and what each label shows. Of clamps the range, lets
 * stepFor pick the finest calendar step whose labels fit the width, and passes the local dates of
 * both ends to the tick function for that unit. These functions work in whole days, months or
 * years and so propose moments outside the range too; the Collector keeps those inside it, in
 * rising order.
 */
#include "TimeTicks.h"

#include <QDateTime>
#include <algorithm>

namespace {

enum class Unit { Minute, Hour, Day, Month, Year };

// A distance between ticks in calendar units; its length in seconds can vary, as with months.
struct Step {
    Unit unit;
    int count;
};

constexpr qint64 MinuteSeconds = 60, HourSeconds = 3600, DaySeconds = 86400;
// The mean month and year: only to judge how many ticks a step makes.
constexpr double MonthSeconds = 30.436875 * DaySeconds, YearSeconds = 365.2425 * DaySeconds;

// Must stay sorted from short to long, because stepFor takes the first entry that fits.
constexpr Step Steps[] = {
    {Unit::Minute, 1}, {Unit::Minute, 2}, {Unit::Minute, 5}, {Unit::Minute, 10}, {Unit::Minute, 15}, {Unit::Minute, 30},
    {Unit::Hour, 1},   {Unit::Hour, 2},   {Unit::Hour, 3},   {Unit::Hour, 6},    {Unit::Hour, 12},   {Unit::Day, 1},
    {Unit::Day, 2},    {Unit::Day, 7},    {Unit::Day, 14},   {Unit::Month, 1},   {Unit::Month, 2},   {Unit::Month, 3},
    {Unit::Month, 6},  {Unit::Year, 1},   {Unit::Year, 2},   {Unit::Year, 5},
};

// QDateTime's years 1 to 9999: what lies outside is no moment a history holds.
constexpr qint64 Earliest = -62135596800, Latest = 253402300799;

// An estimate for fits alone; the ticks themselves are placed by calendar arithmetic.
double secondsOf(Step step)
{
    switch (step.unit) {
    case Unit::Minute:
        return double(step.count) * MinuteSeconds;
    case Unit::Hour:
        return double(step.count) * HourSeconds;
    case Unit::Day:
        return double(step.count) * DaySeconds;
    case Unit::Month:
        return step.count * MonthSeconds;
    case Unit::Year:
        break;
    }
    return step.count * YearSeconds;
}

bool fits(Step step, qint64 span, int pixels, int labelWidth)
{
    // Steps in the span times the label width must not exceed the pixels. For 86400 seconds, 600
    // pixels and labels of 50, one hour needs 24 * 50 = 1200 and fails, while two hours need 12 *
    // 50 = 600 and fit.
    return double(span) / secondsOf(step) * labelWidth <= pixels;
}

// The finest step that fits; years go on 1, 2, 5, 10, 20, 50 ... as far as needed.
Step stepFor(qint64 span, int pixels, int labelWidth)
{
    for (Step step : Steps)
        if (fits(step, span, pixels, labelWidth))
            return step;
    // Tries 10, 20, 50, 100 and so on up to 5000 years.
    for (int power = 10; power <= 1000; power *= 10)
        for (int multiple : {1, 2, 5})
            if (const Step step{Unit::Year, multiple * power}; fits(step, span, pixels, labelWidth))
                return step;
    return {Unit::Year, 10000};
}

class Collector {
public:
    Collector(qint64 from, qint64 to) : m_from(from), m_to(to) {}
    void Add(const QDateTime &moment, TimeTicks::Label label)
    {
        const qint64 t = moment.toSecsSinceEpoch();
        // Requiring a later time than the last tick also drops moments that a clock change maps
        // onto or before one already added; the first label then stands.
        if (moment.isValid() && t >= m_from && t <= m_to && (m_ticks.isEmpty() || m_ticks.last().time < t))
            m_ticks.append({t, label});
    }
    QVector<TimeTicks::Tick> Ticks() const { return m_ticks; }
    // Call it after all ticks are added. If no midnight lies in the range, as from 10:00 to 14:00,
    // no label would name the day, so the first tick shows both day and time.
    void DateFirst()
    {
        if (!m_ticks.isEmpty() && std::none_of(m_ticks.begin(), m_ticks.end(), [](const TimeTicks::Tick &tick) {
                return tick.label == TimeTicks::Label::Day;
            }))
            m_ticks.first().label = TimeTicks::Label::DayTime;
    }

private:
    qint64 m_from, m_to;
    QVector<TimeTicks::Tick> m_ticks;
};

// Minutes and hours: from each local midnight, whole steps of the day's clock; midnight shows
// the day.
void clockTicks(Collector &ticks, QDate first, QDate last, int minutesStep)
{
    // Starting anew at each midnight keeps ticks on round clock times, also after a day of 23 or
    // 25 hours. The steps in the table divide a day evenly, so the last one ends at the next
    // midnight.
    for (QDate day = first; day <= last; day = day.addDays(1))
        for (int minute = 0; minute < 24 * 60; minute += minutesStep)
            ticks.Add(QDateTime(day, QTime(minute / 60, minute % 60)),
                      minute == 0 ? TimeTicks::Label::Day : TimeTicks::Label::Time);
}

void dayTicks(Collector &ticks, QDate first, QDate last, int daysStep)
{
    for (QDate day = first; day <= last; day = day.addDays(1)) {
        // The last of a month's steps only if it is not squeezed against the next month's first.
        const int toNextFirst = day.daysInMonth() - day.day() + 1;
        // Counting restarts on the first of each month. Seven-day steps give 1, 8, 15, 22 and 29;
        // in a month of 30 days the 29th is 2 days from the next first, and 2 * 2 is not above 7,
        // so it is dropped, while the 22nd, 9 days away, stays.
        if ((day.day() - 1) % daysStep == 0 && (day.day() == 1 || 2 * toNextFirst > daysStep))
            ticks.Add(QDateTime(day, QTime(0, 0)), TimeTicks::Label::Day);
    }
}

void monthTicks(Collector &ticks, QDate first, QDate last, int monthsStep)
{
    // Beginning on the first of the month keeps addMonths from meeting a day that a shorter month
    // lacks. Steps count from January: three months give January, April, July and October.
    for (QDate month(first.year(), first.month(), 1); month <= last; month = month.addMonths(1))
        if ((month.month() - 1) % monthsStep == 0)
            ticks.Add(QDateTime(month, QTime(0, 0)),
                      month.month() == 1 ? TimeTicks::Label::Year : TimeTicks::Label::Month);
}

void yearTicks(Collector &ticks, QDate first, QDate last, int yearsStep)
{
    // Rounds down to a multiple of the step: 2023 with a step of 5 gives 2020. Adding yearsStep
    // before the second remainder keeps it from being negative for years before 1, which a local
    // date at the earliest moment can have.
    int year = first.year() - ((first.year() % yearsStep) + yearsStep) % yearsStep;
    for (; year <= last.year(); year += yearsStep)
        if (year != 0) // the calendar has no year 0
            ticks.Add(QDateTime(QDate(year, 1, 1), QTime(0, 0)), TimeTicks::Label::Year);
}

} // namespace

QVector<TimeTicks::Tick> TimeTicks::Of(qint64 from, qint64 to, int pixels, int labelWidth)
{
    from = std::clamp(from, Earliest, Latest);
    to = std::clamp(to, Earliest, Latest);
    // A range wholly outside the limits collapses to a single moment when clamped and gives no
    // ticks.
    if (to <= from || pixels <= 0 || labelWidth <= 0)
        return {};
    // Both ends belong to the range, hence the added second.
    const Step step = stepFor(to - from + 1, pixels, std::max(labelWidth, 1));
    // Local dates, so that days, months and years begin at the user's midnight.
    const QDate first = QDateTime::fromSecsSinceEpoch(from).date(), last = QDateTime::fromSecsSinceEpoch(to).date();
    Collector ticks(from, to);
    switch (step.unit) {
    case Unit::Minute:
        clockTicks(ticks, first, last, step.count);
        ticks.DateFirst();
        break;
    case Unit::Hour:
        clockTicks(ticks, first, last, step.count * 60);
        ticks.DateFirst();
        break;
    case Unit::Day:
        dayTicks(ticks, first, last, step.count);
        break;
    case Unit::Month:
        monthTicks(ticks, first, last, step.count);
        break;
    case Unit::Year:
        yearTicks(ticks, first, last, step.count);
        break;
    }
    return ticks.Ticks();
}
