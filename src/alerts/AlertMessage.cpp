/*
 * Converts alert messages to JSON and back, and supplies the body that the generic webhook form
 * sends. ToJson extends AlertGenericBody with the fields that FromJson needs to rebuild the
 * message, so the two must change together. The word tables serve both directions: enum value to
 * word when writing, word to enum value when reading.
 */
#include "AlertMessage.h"

#include <QDateTime>
#include <QJsonDocument>
#include <array>

namespace {

using namespace Qt::Literals::StringLiterals;

// The order must match the values of AlertMessage::State: AlertStateWord uses the value as index
// and FromJson casts the index back. The JSON holds the word, so renaming one makes FromJson
// refuse messages written earlier.
constexpr std::array<const char *, 4> StateWords{"raised", "cleared", "notice", "test"};
// Tied to the values of AlarmSeverity in the same way.
constexpr std::array<const char *, 3> SeverityWords{"notice", "warning", "fault"};

template <std::size_t N> std::optional<int> indexOf(const std::array<const char *, N> &words, const QString &word)
{
    for (std::size_t i = 0; i < N; ++i)
        if (word == QLatin1String(words[i]))
            return int(i);
    return std::nullopt;
}

void putNumber(QJsonObject &object, const QString &name, const std::optional<double> &value)
{
    // A missing number is written as null, so the key is present in every body.
    object.insert(name, value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null));
}

std::optional<double> numberOf(const QJsonValue &value)
{
    // Null, a missing key and other types all give nullopt, which keeps "no value" apart from a
    // real 0.
    return value.isDouble() ? std::optional(value.toDouble()) : std::nullopt;
}

} // namespace

QString AlertStateWord(AlertMessage::State state)
{
    return QLatin1String(StateWords[std::size_t(state)]);
}

QString AlertSeverityWord(AlarmSeverity severity)
{
    return QLatin1String(SeverityWords[std::size_t(severity)]);
}

QByteArray AlertMessage::ToJson() const
{
    QJsonObject object = AlertGenericBody(*this);
    object.insert(u"title"_s, title);
    // The "time" of the generic body is text for the receiver; this number is what FromJson reads.
    // JSON numbers are doubles, which hold whole seconds exactly up to 2^53.
    object.insert(u"unix_time"_s, double(time));
    if (heldSeconds)
        object.insert(u"held_seconds"_s, double(*heldSeconds));
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<AlertMessage> AlertMessage::FromJson(const QByteArray &json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    // Text that doesn't parse gives a null document, which isn't an object either.
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const auto state = indexOf(StateWords, object.value(u"state"_s).toString());
    const auto severity = indexOf(SeverityWords, object.value(u"severity"_s).toString());
    // State and severity are required, as no default would be right for them. Other missing fields
    // become empty texts, unset numbers or, for unix_time, 0.
    if (!state || !severity)
        return std::nullopt;
    AlertMessage message;
    message.state = State(*state);
    message.severity = AlarmSeverity(*severity);
    message.rule = object.value(u"rule"_s).toString();
    message.title = object.value(u"title"_s).toString();
    message.text = object.value(u"text"_s).toString();
    message.time = qint64(object.value(u"unix_time"_s).toDouble());
    message.value = numberOf(object.value(u"value"_s));
    message.threshold = numberOf(object.value(u"threshold"_s));
    if (const auto held = numberOf(object.value(u"held_seconds"_s)))
        message.heldSeconds = qint64(*held);
    message.line = object.value(u"line"_s).toObject();
    return message;
}

QJsonObject AlertLineFigures(const std::optional<LineSample> &sample)
{
    QJsonObject line;
    if (!sample)
        return line;
    // A figure the sample lacks gets no key at all, unlike value and threshold with their null.
    const auto kbps = [&line](const char *name, const std::optional<int> &value) {
        if (value)
            line.insert(QLatin1String(name), *value);
    };
    // Tenths become decibels: 62 is written as 6.2.
    const auto decibels = [&line](const char *name, const std::optional<int> &tenths) {
        if (tenths)
            line.insert(QLatin1String(name), *tenths / 10.0);
    };
    kbps("ds_rate", sample->dsRateKbps);
    kbps("us_rate", sample->usRateKbps);
    decibels("ds_margin", sample->dsMarginTenths);
    decibels("us_margin", sample->usMarginTenths);
    decibels("ds_attenuation", sample->dsAttenuationTenths);
    decibels("us_attenuation", sample->usAttenuationTenths);
    kbps("ds_attainable", sample->dsAttainableKbps);
    kbps("us_attainable", sample->usAttainableKbps);
    if (sample->showtime)
        line.insert(u"showtime"_s, *sample->showtime);
    return line;
}

// A key added or renamed here changes both what webhook receivers get and what ToJson writes.
QJsonObject AlertGenericBody(const AlertMessage &message)
{
    QJsonObject body{{u"rule"_s, message.rule},
                     {u"state"_s, AlertStateWord(message.state)},
                     {u"severity"_s, AlertSeverityWord(message.severity)},
                     {u"text"_s, message.text},
                     {u"time"_s, QDateTime::fromSecsSinceEpoch(message.time, Qt::UTC).toString(Qt::ISODate)},
                     {u"line"_s, message.line}};
    putNumber(body, u"value"_s, message.value);
    putNumber(body, u"threshold"_s, message.threshold);
    return body;
}
