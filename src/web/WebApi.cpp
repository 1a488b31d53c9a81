/*
 * Answers the JSON API's requests from a WebData. AnswerApi() finds the route by its exact path,
 * parameters() checks the query against the names that route allows, and the route's function
 * parses the values, asks WebData and builds the reply. Bad input ends in JsonError() before
 * WebData is asked. Nothing is kept between requests and the time comes in as now, so the
 * functions share no changing state of their own; the WebData has to bear calls from several
 * threads.
 */
#include "WebApi.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>
#include <map>

namespace {

// Stored times beyond 9999-12-31 are refused, so that no arithmetic on them can overflow.
constexpr qint64 LatestTime = 253402300799;
// Times and ranges here are in seconds, so a day is 86400.
constexpr qint64 Day = 24 * 60 * 60;
constexpr qint64 LongestRange = 400 * Day;
// Counted on the raw query, before percent-decoding.
constexpr int MaxQueryBytes = 2048;

QString isoTime(qint64 seconds)
{
    // The UTC spec makes Qt end the text with "Z": 0 gives "1970-01-01T00:00:00Z", a form timeOf()
    // reads back.
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
}

ServedReply json(int status, const QJsonObject &object)
{
    ServedReply reply;
    reply.status = status;
    reply.contentType = "application/json; charset=utf-8";
    reply.body = QJsonDocument(object).toJson(QJsonDocument::Compact).toStdString();
    return reply;
}

// The parameters of a query, each once, of those allowed; empty on anything else.
std::optional<std::map<QString, QString>> parameters(const std::string &query,
                                                     std::initializer_list<const char *> allowed)
{
    // Checked before parsing, so an overlong query costs no decoding. An empty query is fine and
    // gives an empty map, which differs from the empty optional of a refusal.
    if (query.size() > MaxQueryBytes)
        return std::nullopt;
    std::map<QString, QString> result;
    const QUrlQuery parsed(QString::fromUtf8(query.data(), qsizetype(query.size())));
    // QUrlQuery keeps a repeated key as separate items, which is how the count below can notice
    // it. Full decoding turns "%2B" into the "+" of a zone offset.
    for (const auto &item : parsed.queryItems(QUrl::FullyDecoded)) {
        const QString &key = item.first;
        if (std::find_if(allowed.begin(), allowed.end(), [&](const char *a) { return key == QLatin1String(a); }) ==
                allowed.end() ||
            result.count(key))
            return std::nullopt;
        result[key] = item.second;
    }
    return result;
}

// A UTC ISO 8601 time with its zone ("Z" or an offset), or a date (its UTC midnight).
std::optional<qint64> timeOf(const QString &text)
{
    QDateTime time;
    // Ten characters are taken as a plain date. A longer text needs a zone, or time stays invalid
    // and is refused: a "-" counts as an offset only past index 9, behind the date's own dashes.
    // "2027-01-02T10:00:00-03:00" has its last one at 19 and passes; without the offset the last
    // is at 7 and the text is refused.
    if (text.size() == 10)
        time = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0), Qt::UTC);
    else if (text.endsWith(QLatin1Char('Z')) || text.contains(QLatin1Char('+')) ||
             text.lastIndexOf(QLatin1Char('-')) > 9)
        time = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!time.isValid())
        return std::nullopt;
    const qint64 seconds = time.toSecsSinceEpoch();
    // Bounding both ends keeps the subtractions in rangeOf() far from overflow.
    if (seconds < -LatestTime || seconds > LatestTime)
        return std::nullopt;
    return seconds;
}

// since and until of a query: until defaults to now, since to span before until.
struct Range {
    qint64 from = 0, to = 0;
};
// Gives the range, or sets *error to a fixed text and returns empty; the callers hand that text
// straight to JsonError().
std::optional<Range> rangeOf(const std::map<QString, QString> &given, qint64 now, qint64 span, const char **error)
{
    Range range{0, now};
    if (const auto until = given.find(QStringLiteral("until")); until != given.end()) {
        const std::optional<qint64> t = timeOf(until->second);
        if (!t) {
            *error = "until: not a UTC ISO 8601 time";
            return std::nullopt;
        }
        range.to = *t;
    }
    // Done after until is settled, so the default start follows it: with a span of one day and
    // only until=2027-01-10, the range begins at 2027-01-09T00:00:00Z.
    range.from = range.to - span;
    if (const auto since = given.find(QStringLiteral("since")); since != given.end()) {
        const std::optional<qint64> t = timeOf(since->second);
        if (!t) {
            *error = "since: not a UTC ISO 8601 time";
            return std::nullopt;
        }
        range.from = *t;
    }
    // Equal ends pass, since a range includes both of them.
    if (range.from > range.to) {
        *error = "since is after until";
        return std::nullopt;
    }
    // Checked on the final range, defaults included: a since over 400 days back with no until is
    // refused as well.
    if (range.to - range.from > LongestRange) {
        *error = "the range is longer than 400 days";
        return std::nullopt;
    }
    return range;
}

template <typename T> QJsonValue value(const std::optional<T> &v)
{
    // JSON numbers are doubles here, exact for whole numbers up to 2^53. A missing value becomes
    // null rather than being left out, so arrays keep their positions.
    return v ? QJsonValue(double(*v)) : QJsonValue(QJsonValue::Null);
}

QJsonValue decibels(const std::optional<int> &tenths)
{
    // Stored in tenths of a decibel: 63 becomes 6.3.
    return tenths ? QJsonValue(*tenths / 10.0) : QJsonValue(QJsonValue::Null);
}

const char *severityName(AlarmSeverity severity)
{
    // There is no default case, so a compiler can warn when a severity is added without a name.
    switch (severity) {
    case AlarmSeverity::Fault:
        return "fault";
    case AlarmSeverity::Warning:
        return "warning";
    case AlarmSeverity::None:
        break;
    }
    return "none";
}

// What the tray's colour tells: unreachable, fault, warning or ok.
QString health(const WebStatus &status)
{
    // Goes before the alarms: with the modem unreachable, they do not change the answer.
    if (!status.reachable)
        return QStringLiteral("unreachable");
    AlarmSeverity worst = AlarmSeverity::None;
    for (const WebStatus::Alarm &alarm : status.alarms)
        worst = std::max(worst, alarm.severity);
    return worst == AlarmSeverity::None ? QStringLiteral("ok") : QString::fromLatin1(severityName(worst));
}

ServedReply status(const std::map<QString, QString> &, WebData &data, qint64 now)
{
    // One copy is taken and used throughout, so the fields of a reply belong together.
    const WebStatus s = data.Status();
    // A default QJsonValue is null: what is unknown stays in the reply as a null key, and a client
    // can rely on the keys being there.
    QJsonObject result{
        {QStringLiteral("time"), isoTime(now)},
        {QStringLiteral("reachable"), s.reachable},
        {QStringLiteral("health"), health(s)},
        {QStringLiteral("ppp_up"), s.pppUp ? QJsonValue(*s.pppUp) : QJsonValue()},
        {QStringLiteral("wan_address"), s.wanAddress.isEmpty() ? QJsonValue() : s.wanAddress},
        {QStringLiteral("last_resync"), s.lastResync ? QJsonValue(isoTime(*s.lastResync)) : QJsonValue()}};
    if (s.line) {
        const LineSample &l = *s.line;
        result[QStringLiteral("line")] =
            QJsonObject{{QStringLiteral("time"), isoTime(l.time)},
                        {QStringLiteral("showtime"), l.showtime ? QJsonValue(*l.showtime) : QJsonValue()},
                        {QStringLiteral("ds_rate_kbps"), value(l.dsRateKbps)},
                        {QStringLiteral("us_rate_kbps"), value(l.usRateKbps)},
                        {QStringLiteral("ds_margin_db"), decibels(l.dsMarginTenths)},
                        {QStringLiteral("us_margin_db"), decibels(l.usMarginTenths)},
                        {QStringLiteral("ds_attenuation_db"), decibels(l.dsAttenuationTenths)},
                        {QStringLiteral("us_attenuation_db"), decibels(l.usAttenuationTenths)},
                        {QStringLiteral("ds_attainable_kbps"), value(l.dsAttainableKbps)},
                        {QStringLiteral("us_attainable_kbps"), value(l.usAttainableKbps)},
                        {QStringLiteral("line_uptime_s"), value(l.LineUptimeSeconds())}};
    } else {
        result[QStringLiteral("line")] = QJsonValue();
    }
    QJsonArray alarms;
    for (const WebStatus::Alarm &alarm : s.alarms)
        alarms.append(QJsonObject{{QStringLiteral("rule"), alarm.rule},
                                  {QStringLiteral("severity"), QString::fromLatin1(severityName(alarm.severity))},
                                  {QStringLiteral("text"), alarm.text},
                                  {QStringLiteral("since"), isoTime(alarm.since)}});
    result[QStringLiteral("alarms")] = alarms;
    return json(200, result);
}

ServedReply history(const std::map<QString, QString> &given, WebData &data, qint64 now)
{
    // rangeOf() sets this whenever it returns empty, so it is not null where it is used.
    const char *error = nullptr;
    const std::optional<Range> range = rangeOf(given, now, Day, &error);
    if (!range)
        return JsonError(400, error);
    int points = DefaultHistoryPoints;
    if (const auto p = given.find(QStringLiteral("points")); p != given.end()) {
        bool ok = false;
        points = p->second.toInt(&ok);
        // The upper limit bounds the work and the size of the reply that a single request can ask
        // for.
        if (!ok || points < 1 || points > MaxHistoryPoints)
            return JsonError(400, "points: a whole number from 1 to 2000");
    }
    QVector<int> columns;
    if (const auto asked = given.find(QStringLiteral("columns")); asked != given.end()) {
        // Splitting an empty text gives one empty name, so "columns=" is refused as unknown
        // instead of meaning every column.
        for (const QString &name : asked->second.split(QLatin1Char(','))) {
            const auto *known = std::find_if(std::begin(WebColumnName), std::end(WebColumnName),
                                             [&](const char *n) { return name == QLatin1String(n); });
            if (known == std::end(WebColumnName) || columns.contains(int(known - std::begin(WebColumnName))))
                return JsonError(400, "columns: an unknown or repeated column");
            // The position in WebColumnName is also the index into WebHistory::values, so the two
            // must keep the same order.
            columns.append(int(known - std::begin(WebColumnName)));
        }
    } else {
        for (int c = 0; c < WebColumnCount; ++c)
            columns.append(c);
    }
    // The data source is asked for the whole range at once; columns only selects which of the
    // series read are written out.
    const std::optional<WebHistory> read = data.History(range->from, range->to, points);
    if (!read)
        return JsonError(404, "no history is recorded");
    QJsonArray times, resyncs;
    for (qint64 t : read->times)
        times.append(isoTime(t));
    for (qint64 t : read->resyncs)
        resyncs.append(isoTime(t));
    QJsonObject series;
    for (int c : columns) {
        // Gaps are written as null, so value i of a series still belongs to time i.
        QJsonArray values;
        for (const std::optional<double> &v : read->values[c])
            values.append(value(v));
        series[QLatin1String(WebColumnName[c])] = values;
    }
    return json(200, QJsonObject{{QStringLiteral("since"), isoTime(range->from)},
                                 {QStringLiteral("until"), isoTime(range->to)},
                                 {QStringLiteral("time"), times},
                                 {QStringLiteral("columns"), series},
                                 {QStringLiteral("resyncs"), resyncs}});
}

ServedReply events(const std::map<QString, QString> &given, WebData &data, qint64 now)
{
    const char *error = nullptr;
    const std::optional<Range> span = rangeOf(given, now, 7 * Day, &error);
    if (!span)
        return JsonError(400, error);
    // Left empty when the parameter is absent, which WebData takes as every kind.
    QList<EventKind> kinds;
    if (const auto k = given.find(QStringLiteral("kinds")); k != given.end())
        for (const QString &name : k->second.split(QLatin1Char(','))) {
            const std::optional<EventKind> kind = EventKindOfName(name);
            if (!kind)
                return JsonError(400, "kinds: an unknown event kind");
            kinds.append(*kind);
        }
    // Events come newest first, so a range holding more than MaxEvents loses its oldest ones.
    const std::optional<QVector<HistoryEvent>> read = data.Events(span->from, span->to, kinds, MaxEvents);
    if (!read)
        return JsonError(404, "no history is recorded");
    QJsonArray list;
    for (const HistoryEvent &event : *read)
        list.append(QJsonObject{{QStringLiteral("time"), isoTime(event.time)},
                                {QStringLiteral("kind"), EventKindName(event.kind)},
                                {QStringLiteral("text"), event.text}});
    return json(200, QJsonObject{{QStringLiteral("events"), list}});
}

ServedReply tones(const std::map<QString, QString> &given, WebData &data, qint64 now)
{
    // Without "at" the latest reading is returned; with it, the last one at or before that time.
    qint64 at = now;
    if (const auto a = given.find(QStringLiteral("at")); a != given.end()) {
        const std::optional<qint64> t = timeOf(a->second);
        if (!t)
            return JsonError(400, "at: not a UTC ISO 8601 time");
        at = *t;
    }
    const std::optional<WebTones> read = data.Tones(at);
    if (!read)
        return JsonError(404, "no per-tone reading is stored");
    // The index in both arrays is the tone number, so a tone without a reading is written as null
    // and not skipped.
    QJsonArray bits, snr;
    for (int b : read->bits)
        bits.append(b);
    for (const std::optional<double> &s : read->snrDb)
        snr.append(value(s));
    return json(200, QJsonObject{{QStringLiteral("time"), isoTime(read->time)},
                                 {QStringLiteral("bits"), bits},
                                 {QStringLiteral("snr_db"), snr}});
}

ServedReply usage(const std::map<QString, QString> &, WebData &data, qint64)
{
    const std::optional<QuotaUse> read = data.Usage();
    if (!read)
        return JsonError(404, "no traffic is counted");
    // Byte counts pass through double and stay exact up to 2^53, about 9 petabytes. A quota of 0
    // means none and is sent as null.
    return json(200, QJsonObject{{QStringLiteral("period"), read->period},
                                 {QStringLiteral("used_bytes"), double(read->used)},
                                 {QStringLiteral("quota_bytes"),
                                  read->quotaBytes ? QJsonValue(double(read->quotaBytes)) : QJsonValue()},
                                 {QStringLiteral("used"), read->usedText}});
}

} // namespace

// Also used by WebSite, so that errors outside the API have the same form. The text passes through
// QJsonDocument, which escapes it.
ServedReply JsonError(int status, const char *text)
{
    return json(status, QJsonObject{{QStringLiteral("error"), QString::fromUtf8(text)}});
}

ServedReply AnswerApi(const std::string &path, const std::string &query, WebData &data, qint64 now)
{
    using Answer = ServedReply (*)(const std::map<QString, QString> &, WebData &, qint64);
    // Has to stay an aggregate: that is what ties the lifetime of the parameter lists' arrays to
    // the static table. With a constructor they would dangle.
    struct Route {
        const char *path;
        std::initializer_list<const char *> parameters;
        Answer answer;
    };
    static const Route routes[] = {{"/api/v1/status", {}, status},
                                   {"/api/v1/history", {"since", "until", "columns", "points"}, history},
                                   {"/api/v1/events", {"since", "until", "kinds"}, events},
                                   {"/api/v1/tones", {"at"}, tones},
                                   {"/api/v1/usage", {}, usage}};
    // The match is exact, so a trailing slash gives 404. The path is checked before the query, and
    // an unknown path with bad parameters is a 404 too.
    const auto *route =
        std::find_if(std::begin(routes), std::end(routes), [&](const Route &r) { return path == r.path; });
    if (route == std::end(routes))
        return JsonError(404, "no such path");
    // The functions behind the routes may take it that each name in the map is one they allow,
    // given once; the values are still unchecked.
    const std::optional<std::map<QString, QString>> given = parameters(query, route->parameters);
    if (!given)
        return JsonError(400, "an unknown, repeated or too long parameter");
    return route->answer(*given, data, now);
}
