/*
 * Works out when an alert may go under quiet hours, and remembers a rule's latest raise until its
 * clear takes it out.
 */
#include "DeliveryRules.h"

qint64 AlertDueTime(const AlertMessage &message, int quietStart, int quietEnd, const QDateTime &now)
{
    const bool urgent = message.severity == AlarmSeverity::Fault || message.state == AlertMessage::State::Test;
    const int hour = now.time().hour();
    const bool quiet = quietStart < quietEnd ? hour >= quietStart && hour < quietEnd
                                             : quietStart > quietEnd && (hour >= quietStart || hour < quietEnd);
    if (urgent || !quiet)
        return now.toSecsSinceEpoch();
    QDateTime end = now; // in now's own zone
    // With quiet hours 22 to 7, at 23:15 the hour is not below 7, so the end is 7:00 tomorrow; at
    // 3:15 it is 7:00 today.
    end.setDate(hour < quietEnd ? now.date() : now.date().addDays(1));
    end.setTime(QTime(quietEnd, 0));
    return end.toSecsSinceEpoch();
}

void AlertPairs::Raised(const QString &rule, qint64 time, const QSet<QString> &channels)
{
    m_raised.insert(rule, {time, channels});
}

AlertPairs::Clear AlertPairs::Cleared(const QString &rule, qint64 time)
{
    const auto found = m_raised.constFind(rule);
    if (found == m_raised.constEnd())
        return {};
    // A clock set back since the raise gives 0 seconds, not a negative time.
    Clear clear{std::max<qint64>(0, time - found->time), found->channels};
    m_raised.erase(found);
    return clear;
}
