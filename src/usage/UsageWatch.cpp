/*
 * Keeps running in and out totals for one billing period: Follow() loads them from the stored
 * hours, Add() grows them, and Quota() and HealthLine() report them.
 */
#include "UsageWatch.h"

#include "i18n/Translator.h"

void UsageWatch::SetSettings(const UsageSettings &settings)
{
    m_settings = settings;
    // Forgetting the period makes the next Follow() read again, even within the same period.
    m_period.reset();
}

void UsageWatch::Follow(const QDateTime &now, const TrafficReader &read)
{
    // Cheap to call often, as an unchanged period returns at once. Bytes the reader already
    // returns here must not be passed to Add() too.
    const BillingPeriod period = BillingPeriodOf(now.date(), m_settings.billingDay);
    if (m_period == period)
        return;
    m_period = period;
    m_in = m_out = 0;
    for (const TrafficHour &hour : read(period.FirstSecond(), period.NextSecond() - 1)) {
        m_in += hour.in;
        m_out += hour.out;
    }
}

void UsageWatch::Add(quint64 in, quint64 out)
{
    m_in += in;
    m_out += out;
}

QString UsageWatch::PeriodName() const
{
    return m_period ? m_period->first.toString(Qt::ISODate) : QString();
}

QuotaUse UsageWatch::Quota() const
{
    const quint64 used = CountedBytes(m_in, m_out, m_settings.direction);
    return {.used = used,
            .quotaBytes = m_settings.quotaBytes,
            .period = PeriodName(),
            .usedText = ByteText(used),
            .periodText = m_period ? m_period->first.toString(QStringLiteral("dd.MM.yyyy")) : QString()};
}

QString UsageWatch::HealthLine() const
{
    if (!m_period)
        return {};
    return Msg(Msgs::HealthUsage).arg(UsageText(CountedBytes(m_in, m_out, m_settings.direction), m_settings));
}
