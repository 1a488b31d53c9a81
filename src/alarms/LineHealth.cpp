/*
 * Builds the tooltip's text from the newest line sample and puts the held alarms in display order.
 * The two functions work on their arguments alone and share no state.
 */
#include "LineHealth.h"

#include "AlarmRules.h"
#include "i18n/Translator.h"
#include "linedata/FigureText.h"
#include "linedata/HistoryRows.h"

#include <QStringList>
#include <algorithm>

QString LineHealthText(const std::optional<LineSample> &last, const std::optional<qint64> &lastResync)
{
    if (!last)
        return {};
    QStringList lines;
    lines << Msg(Msgs::HealthRates)
                 .arg(FigureText(last->dsRateKbps), FigureText(last->usRateKbps), DecibelText(last->dsMarginTenths));
    // A sample that gives no up-time drops this line, so the text has two or three lines.
    if (const std::optional<qint64> uptime = last->LineUptimeSeconds())
        lines << Msg(Msgs::HealthUptime).arg(DurationText(*uptime));
    lines << (lastResync ? Msg(Msgs::HealthLastResync).arg(MomentText(*lastResync)) : Msg(Msgs::HealthNoResync));
    return lines.join(QLatin1Char('\n'));
}

QStringList HeldAlarmLines(QVector<ActiveAlarm> held)
{
    // held is the function's own copy, so the caller's list keeps its order. A stable sort leaves
    // alarms of equal severity as they came.
    std::stable_sort(held.begin(), held.end(),
                     [](const ActiveAlarm &a, const ActiveAlarm &b) { return a.severity > b.severity; });
    QStringList lines;
    for (const ActiveAlarm &alarm : held)
        lines << alarm.text;
    return lines;
}
