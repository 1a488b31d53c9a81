/*
 * Formats dates and times through the default QLocale and parses them back with the same format
 * strings, so a text is readable again as long as the locale stays the same. Since a midnight time
 * is left out on writing, parsing tries date with time first and then the date alone, which gives
 * midnight.
 */
#include "DateText.h"

#include <QLocale>

namespace {

QString shortDateFormat()
{
    return QLocale().dateFormat(QLocale::ShortFormat);
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

// The long time format without its time-zone name: a word of t's and the spaces around it.
QString longTimeFormat()
{
    const QString format = QLocale().timeFormat(QLocale::LongFormat);
    QString kept;
    for (qsizetype i = 0; i < format.size();) {
        qsizetype end = i;
        while (end < format.size() && format[end] == u't')
            ++end;
        if (end == i) {
            kept += format[i++];
            continue;
        }
        // A run of t's is a zone only when no letter, digit or underscore touches it: "HH:mm:ss t"
        // becomes "HH:mm:ss".
        const bool zone =
            (i == 0 || !isWordCharacter(format[i - 1])) && (end == format.size() || !isWordCharacter(format[end]));
        if (zone) {
            while (!kept.isEmpty() && kept.back().isSpace())
                kept.chop(1);
            while (end < format.size() && format[end].isSpace())
                ++end;
        } else {
            kept += format.mid(i, end - i);
        }
        i = end;
    }
    return kept.trimmed();
}

// A two-digit year reads as 19xx; keep it within a century of now.
QDate fixCentury(QDate date, const QString &format)
{
    // With "dd.MM.yy" the year 24 is read as 1924 and becomes 2024, while 75 stays 1975. A format
    // with "yyyy" leaves the year as typed.
    if (!format.contains(QLatin1String("yyyy")) && date.year() < 1950)
        return date.addYears(100);
    return date;
}

} // namespace

QString DateText(const QDate &date)
{
    return QLocale().toString(date, shortDateFormat());
}

QString TimeText(const QTime &time)
{
    return QLocale().toString(time, longTimeFormat());
}

QString DateTimeText(const QDateTime &dateTime)
{
    const QString date = DateText(dateTime.date());
    if (dateTime.time() == QTime(0, 0))
        return date;
    return date + QLatin1Char(' ') + TimeText(dateTime.time());
}

std::optional<QDateTime> ParseDateTimeText(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QString dateFormat = shortDateFormat();
    const QLocale locale;
    QDateTime dt = locale.toDateTime(trimmed, dateFormat + QLatin1Char(' ') + longTimeFormat());
    if (!dt.isValid()) {
        const QDate date = locale.toDate(trimmed, dateFormat);
        if (!date.isValid())
            return std::nullopt;
        dt = QDateTime(date, QTime(0, 0));
    }
    dt.setDate(fixCentury(dt.date(), dateFormat));
    return dt;
}
