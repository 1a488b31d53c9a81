#pragma once

#include "ErrorBins.h"
#include "i18n/Messages.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

enum class VerdictLevel { NoData, Stable, Marginal, Unstable };

// What a range's quarter-hour bins say of the line, as the rules of the verdict read it.
struct RangeMeasures {
    double monitoredDays = 0; // the seconds within sample intervals, in days
    double coverage = 0;      // the share of the range within sample intervals, 0..1
    int resyncs = 0;
    int worstDayResyncs = 0;         // the most resyncs in one UTC day
    qint64 worstDay = 0;             // that day's start
    double lowMarginHoursPerDay = 0; // quarter hours whose least DS margin is under LowMarginTenths
    // The local hours [first, last) in which the margin is low on at least half of the days.
    std::optional<std::pair<int, int>> lowMarginHours;
    std::optional<double> rateShare;            // the average DS rate over the average DS attainable
    std::optional<double> erroredSecondShare;   // ES over the monitored seconds, where counted
    std::optional<double> erroredIntervalShare; // otherwise, errored intervals over the intervals
    std::optional<double> sesPerDay;
    double downShare = 0; // of the monitored time not in showtime
};

// The DS margin under which a quarter hour counts as a low-margin one: 6 dB, the usual target.
inline constexpr int LowMarginTenths = 60;

// Measures of quarter-hour bins; utcOffsetSeconds places the hours of the day (local time).
RangeMeasures MeasuresOf(const QVector<ErrorBin> &quarterBins, int utcOffsetSeconds);

struct Verdict {
    VerdictLevel level = VerdictLevel::NoData;
    QStringList reasons; // what made the level, in the order of the rules
    QStringList rules;   // the names of the rules that gave them
    QStringList advice;  // what to do, each once
};

// One row of the rules: a measure, the levels its value reaches, the texts it gives.
struct VerdictRule {
    const char *name; // in the JSON of the report and the README's table
    std::optional<double> (*measure)(const RangeMeasures &);
    bool share;         // the value is a share, shown in percent
    bool badWhenLow;    // the value is bad under the thresholds, not over them
    double reasonAt;    // from here the row gives its reason, at level
    VerdictLevel level; // Marginal, or Stable for a row that only informs
    std::optional<double> unstableAt;
    MessageText reason;                            // %1 the value, %2.. the row's details
    QStringList (*details)(const RangeMeasures &); // may be null
    const MessageText *advice;                     // may be null
};

// The rules, in the order their reasons are given.
const QVector<VerdictRule> &VerdictRules();
Verdict VerdictOf(const RangeMeasures &measures);

QString VerdictLevelText(VerdictLevel level);
const char *VerdictLevelName(VerdictLevel level); // "stable", ... in the CSV and JSON
