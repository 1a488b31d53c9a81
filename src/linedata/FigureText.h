#pragma once

#include "base/TimeTicks.h"

#include <QString>
#include <QStringList>
#include <optional>

class QDate;
class QTime;

// A figure as the texts show it, "?" where it is missing; decibels from tenths with one decimal.
QString FigureText(const std::optional<int> &value);
QString DecibelText(const std::optional<int> &tenths);

// A duration ("2 d 4 h", "3 h 12 min", "5 min") and a moment (short regional date without the
// year and hours:minutes, local time).
QString DurationText(qint64 seconds);
QString MomentText(qint64 time);
QString DayMonthText(const QDate &date);
QString HourMinuteText(const QTime &time);
// The label of a time axis' tick: hours:minutes, day and month, the month's short name or the year.
QString TimeTickText(const TimeTicks::Tick &tick);
// The widest of those texts can be: what an axis leaves room for.
QStringList WidestTimeTickTexts();

// Tenths of a decibel as the CSV files write them: '.' as the separator whatever the locale
// (65 -> 6.5, -5 -> -0.5), empty where missing.
QString CsvDecibelText(const std::optional<int> &tenths);

// A CSV field as it is, or in quotes (a quote doubled) where it holds a separator, quote or line
// break.
QString CsvFieldText(const QString &text);

// A moment as the CSV files write it: UTC, ISO 8601.
QString UtcTimeText(qint64 time);
