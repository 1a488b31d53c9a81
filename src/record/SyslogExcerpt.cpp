#include "SyslogExcerpt.h"

#include "base/Cp1251.h"
#include "base/DateText.h"
#include "log/LogFiles.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <numeric>
#include <optional>

namespace {

// The time of the first words (up to MostWords) of text that read as a date and time after
// prefix. Regional dates and times may hold blanks ("12 Nov 2026 10:05:00 PM"); a line written at
// midnight has the date only.
std::optional<qint64> timeOfWords(const QString &prefix, const QString &text)
{
    constexpr int MostWords = 5;
    const QStringList words = text.split(QLatin1Char(' '));
    for (int count = MostWords; count >= 1; --count) {
        if (words.size() <= count)
            continue;
        if (const auto time = ParseDateTimeText(prefix + words.mid(0, count).join(QLatin1Char(' '))))
            return time->toSecsSinceEpoch();
    }
    return std::nullopt;
}

// The line's time, in the full form (date and time) or the short one ("(day) time", the month's
// file naming the month and year).
std::optional<qint64> lineTime(const QString &line, const QDate &month)
{
    static const QRegularExpression dayOfShortForm(QStringLiteral("^\\((\\d{1,2})\\) "));
    const QRegularExpressionMatch shortForm = dayOfShortForm.match(line);
    if (!shortForm.hasMatch())
        return timeOfWords(QString(), line);
    const QDate day(month.year(), month.month(), shortForm.captured(1).toInt());
    if (!day.isValid())
        return std::nullopt;
    return timeOfWords(DateText(day) + QLatin1Char(' '), line.mid(shortForm.capturedLength()));
}

// The months of the files that may hold lines of times, local time.
QList<QDate> monthsOf(const QVector<qint64> &times, qint64 window)
{
    QSet<QDate> months;
    for (qint64 time : times)
        for (qint64 t : {time - window, time + window}) {
            const QDate date = QDateTime::fromSecsSinceEpoch(t).date();
            months.insert(QDate(date.year(), date.month(), 1));
        }
    QList<QDate> sorted(months.begin(), months.end());
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

} // namespace

QVector<QStringList> SyslogLinesAround(const QString &folder, const QVector<qint64> &times, qint64 window)
{
    QVector<QStringList> lines(times.size());
    QVector<qsizetype> order(times.size()); // of times, earliest first
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&times](qsizetype a, qsizetype b) { return times[a] < times[b]; });
    for (const QDate &month : monthsOf(times, window)) {
        QFile file(folder + MonthlyLogName(QStringLiteral("SyslogD"), month));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        while (!file.atEnd() && file.pos() < MaxSyslogFileBytes) {
            QByteArray bytes = file.readLine(MaxSyslogLineBytes);
            if (!bytes.endsWith('\n')) // the rest of a long line is dropped
                while (!file.atEnd() && !file.readLine(MaxSyslogLineBytes).endsWith('\n')) {
                }
            const QString line = FromAnsi(bytes).trimmed();
            const std::optional<qint64> time = lineTime(line, month);
            if (!time)
                continue;
            auto i = std::lower_bound(order.cbegin(), order.cend(), *time - window,
                                      [&times](qsizetype index, qint64 t) { return times[index] < t; });
            for (; i != order.cend() && times[*i] <= *time + window; ++i)
                if (lines[*i].size() < MaxLinesPerTime)
                    lines[*i] << line;
        }
    }
    return lines;
}
