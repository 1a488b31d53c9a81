#pragma once

#include "linedata/TrafficHour.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>
#include <functional>
#include <utility>

// Which bytes count against the quota ([Usage] Direction: in, out or both).
enum class UsageDirection { In, Out, Both };
UsageDirection UsageDirectionOf(const QString &setting); // anything but in and out is both
QString UsageDirectionSetting(UsageDirection direction);
quint64 CountedBytes(quint64 in, quint64 out, UsageDirection direction);

// A billing period: from its billing day's local midnight to the next one's.
struct BillingPeriod {
    QDate first, next; // next is the first day of the following period
    bool operator==(const BillingPeriod &) const = default;
    qint64 FirstSecond() const; // UTC seconds of the local midnights
    qint64 NextSecond() const;
};
// The period a local day belongs to; billingDay 1..28.
BillingPeriod BillingPeriodOf(QDate day, int billingDay);

struct UsageSettings {
    quint64 quotaBytes = 0; // 0: no quota
    int billingDay = 1;
    UsageDirection direction = UsageDirection::Both;
};

struct DayUsage {
    QDate day;
    quint64 in = 0, out = 0;
};

struct PeriodUsage {
    BillingPeriod period;
    quint64 in = 0, out = 0;
};

// What the Usage view and the tray show of the stored hours.
struct UsageReport {
    BillingPeriod period;        // the current one
    QVector<DayUsage> days;      // every day of it, in order
    quint64 in = 0, out = 0;     // its totals
    quint64 used = 0;            // the counted direction's total
    quint64 forecast = 0;        // used at the period's end, at the mean per day so far
    QVector<PeriodUsage> months; // the last 12 periods, oldest first, the current one last
};

// The stored hours a report needs: from the first of the 12 periods up to now (UTC seconds).
std::pair<qint64, qint64> UsageReportRange(const QDateTime &now, int billingDay);
UsageReport MakeUsageReport(const QVector<TrafficHour> &hours, const QDateTime &now, const UsageSettings &settings);

// Whole per cent of the quota used (0 without a quota).
int QuotaPercent(quint64 used, quint64 quotaBytes);
// Bytes as the user reads them: "1.23 ГиБ", "456 МиБ", "12 КиБ", "17 Б".
QString ByteText(quint64 bytes);
// "12.3 ГиБ из 50 ГиБ (24 %)", or only the use without a quota.
QString UsageText(quint64 used, const UsageSettings &settings);
