#include "DateText.h"

#include <QLocale>
#include <QRegularExpression>

namespace {

QString shortDateFormat()
{
    return QLocale().dateFormat(QLocale::ShortFormat);
}

// The long time format without its time-zone name.
QString longTimeFormat()
{
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    return QLocale().timeFormat(QLocale::LongFormat).replace(zone, QString()).trimmed();
}

// A two-digit year reads as 19xx; keep it within a century of now.
QDate fixCentury(QDate date, const QString &format)
{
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
