#pragma once

#include "TrafficUsage.h"
#include "linedata/QuotaUse.h"

#include <QDateTime>
#include <QString>

// The current billing period's traffic: read from the stored hours when the period or the
// settings change, then grown by each counted poll; what the quota rules and the tray are told.
class UsageWatch final {
public:
    void SetSettings(const UsageSettings &settings); // the totals are read again
    const UsageSettings &Settings() const { return m_settings; }

    // Reads the current period's totals when they were never read, the settings changed or now
    // lies in another period.
    void Follow(const QDateTime &now, const TrafficReader &read);
    void Add(quint64 in, quint64 out);

    QuotaUse Quota() const;
    // The tray's line: "Трафик за период: ..."; empty before the first reading.
    QString HealthLine() const;
    // The INI's name of the current period (its first day).
    QString PeriodName() const;

private:
    UsageSettings m_settings;
    std::optional<BillingPeriod> m_period;
    quint64 m_in = 0, m_out = 0;
};
