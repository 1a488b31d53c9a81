/*
 * Formats figures, durations and times as text, partly for people and partly for CSV files. The
 * display functions take the order of dates, the clock format and month names from the default
 * locale and show local time; the CSV ones avoid the locale, so that a file reads the same
 * everywhere. Missing values become a question mark on display and an empty field in CSV.
 */
#include "FigureText.h"

#include "i18n/Translator.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <cstdlib>

QString FigureText(const std::optional<int> &value)
{
    return value ? QString::number(*value) : QStringLiteral("?");
}

QString DecibelText(const std::optional<int> &tenths)
{
    return tenths ? QString::number(*tenths / 10.0, 'f', 1) : QStringLiteral("?");
}

QString DurationText(qint64 seconds)
{
    // Negative durations count as zero, and seconds short of a full minute are dropped.
    const qint64 minutes = std::max<qint64>(seconds, 0) / 60;
    const qint64 days = minutes / (24 * 60), hours = minutes / 60 % 24, rest = minutes % 60;
    QStringList parts;
    if (days > 0)
        parts << Msg(Msgs::HistoryDays).arg(days);
    if (hours > 0)
        parts << Msg(Msgs::HistoryHours).arg(hours);
    // Minutes are left out from one day on: 93780 seconds are 1 day, 2 hours and 3 minutes, shown
    // as days and hours. Zero minutes appear only when there are no hours either, so the text is
    // not empty for a short duration.
    if (days == 0 && (rest > 0 || hours == 0))
        parts << Msg(Msgs::HistoryMinutes).arg(rest);
    return parts.join(QLatin1Char(' '));
}

QString DayMonthText(const QDate &date)
{
    // The regional short date without its year and the separator beside it.
    static const QRegularExpression year(QStringLiteral("[^dM]*y+[^dM]*"));
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    // For example, d.M.yy becomes d.M and yyyy-MM-dd becomes MM-dd.
    format.remove(year);
    return QLocale().toString(date, format.trimmed());
}

QString HourMinuteText(const QTime &time)
{
    return QLocale().toString(time, QLocale().timeFormat(QLocale::ShortFormat));
}

QString TimeTickText(const TimeTicks::Tick &tick)
{
    // Ticks carry UTC seconds; the conversion to local time comes first, as it can change the day,
    // month or year of the label.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(tick.time);
    switch (tick.label) {
    case TimeTicks::Label::Time:
        return HourMinuteText(local.time());
    case TimeTicks::Label::Day:
        return DayMonthText(local.date());
    case TimeTicks::Label::Month:
        return QLocale().standaloneMonthName(local.date().month(), QLocale::ShortFormat);
    case TimeTicks::Label::DayTime:
        return DayMonthText(local.date()) + QLatin1Char(' ') + HourMinuteText(local.time());
    case TimeTicks::Label::Year:
        break;
    }
    return QString::number(local.date().year());
}

QStringList WidestTimeTickTexts()
{
    // Sample values with two digits in each place stand for the times and days. Month names differ
    // in width by language, so all twelve are added.
    QStringList texts{HourMinuteText(QTime(23, 59)), DayMonthText(QDate(2000, 12, 28))};
    for (int month = 1; month <= 12; ++month)
        texts << QLocale().standaloneMonthName(month, QLocale::ShortFormat);
    return texts;
}

QString MomentText(qint64 time)
{
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(time);
    return DayMonthText(moment.date()) + QLatin1Char(' ') + HourMinuteText(moment.time());
}

QString CsvDecibelText(const std::optional<int> &tenths)
{
    if (!tenths)
        return {};
    // The sign is written separately, since dividing -5 by 10 gives 0 and would lose it: -5
    // becomes -0.5 and -123 becomes -12.3.
    const int whole = std::abs(*tenths);
    return QStringLiteral("%1%2.%3").arg(*tenths < 0 ? QStringLiteral("-") : QString()).arg(whole / 10).arg(whole % 10);
}

QString CsvFieldText(const QString &text)
{
    static const QRegularExpression special(QStringLiteral("[,\"\r\n]"));
    if (!text.contains(special))
        return text;
    // Quotes inside are doubled before the field is wrapped in quotes, so a"b becomes "a""b".
    return QLatin1Char('"') + QString(text).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString UtcTimeText(qint64 time)
{
    // With the UTC spec the ISO text ends in Z, which keeps it unambiguous in any time zone.
    return QDateTime::fromSecsSinceEpoch(time, Qt::UTC).toString(Qt::ISODate);
}
