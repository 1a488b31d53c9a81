#pragma once

#include "linedata/HistoryEvent.h"
#include "linedata/LineSample.h"
#include "linedata/QuotaUse.h"
#include "settings/AlarmSettings.h"

#include <QList>
#include <QString>
#include <QVector>
#include <array>
#include <optional>

// What the monitor knows now, as the web page and /api/v1/status show it.
struct WebStatus {
    struct Alarm {
        QString rule; // the metrics' rule label
        AlarmSeverity severity = AlarmSeverity::None;
        QString text;
        qint64 since = 0;
    };
    bool reachable = false; // the last exchange with the modem succeeded
    std::optional<bool> pppUp;
    QString wanAddress;
    std::optional<LineSample> line; // the last reading
    std::optional<qint64> lastResync;
    QVector<Alarm> alarms;
};

// The history's columns the API serves, named as in the CSV.
enum class WebColumn { DsRate, UsRate, DsMargin, UsMargin, DsAttenuation, UsAttenuation, DsCrc, UsCrc, DsFec, UsFec };
inline constexpr int WebColumnCount = 10;
inline constexpr const char *WebColumnName[WebColumnCount] = {
    "ds_rate_kbps",      "us_rate_kbps", "ds_margin_db", "us_margin_db", "ds_attenuation_db",
    "us_attenuation_db", "ds_crc",       "us_crc",       "ds_fec",       "us_fec"};

// A range reduced to at most a number of points: point i starts at times[i]; a value is empty
// where no sample of the point has the figure (a gap). Line figures are the lowest of the point;
// error counts the worst hour the point touches.
struct WebHistory {
    QVector<qint64> times;
    std::array<QVector<std::optional<double>>, WebColumnCount> values;
    QVector<qint64> resyncs;
};

// The last per-tone reading.
struct WebTones {
    qint64 time = 0;
    QVector<int> bits;                    // tone 0 first
    QVector<std::optional<double>> snrDb; // empty where not read
};

// What the web server asks, on its own threads (several at once): nothing here may wait for the
// user-interface thread. An empty answer: the monitor has no such data (no history recorded).
class WebData {
public:
    virtual ~WebData() = default;
    virtual WebStatus Status() = 0;
    // from..to (UTC seconds, both included) in at most points points.
    virtual std::optional<WebHistory> History(qint64 from, qint64 to, int points) = 0;
    // Newest first, at most limit; only those of kinds unless it is empty.
    virtual std::optional<QVector<HistoryEvent>> Events(qint64 from, qint64 to, const QList<EventKind> &kinds,
                                                        int limit) = 0;
    // The last reading at or before at.
    virtual std::optional<WebTones> Tones(qint64 at) = 0;
    virtual std::optional<QuotaUse> Usage() = 0;
};
