/*
 * Works out how a strip of error bins looks and reads, without drawing anything. SetBars must come
 * first: it stores the bars and finds the worst errored seconds and CRC among them, the scale
 * against which LookOf sizes a bar with errors. LevelOf judges a bar by itself, so its colour does
 * not depend on its neighbours, while its height can.
 */
#include "BinStripModel.h"

#include "base/DateText.h"
#include "i18n/Translator.h"
#include "linedata/FigureText.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>

namespace {

// The share of errored seconds and of errored intervals from which a bar is Bad.
constexpr double BadSecondShare = 0.01, BadIntervalShare = 0.2;

// Logarithmic, so that small counts stay visible beside a large one: 30 against a worst of 900
// gives about 0.5, not 0.03. The check avoids dividing by log1p(0), which is 0.
double logShare(qint64 value, qint64 worst)
{
    return worst > 0 ? std::log1p(double(value)) / std::log1p(double(worst)) : 0;
}

} // namespace

qint64 BinStripModel::BarSeconds(qint64 span)
{
    return span <= QuarterBarsUpTo ? QuarterSeconds : DaySeconds;
}

BinStripModel::Level BinStripModel::LevelOf(const ErrorBar &bar)
{
    if (bar.coveredSeconds <= 0)
        return Level::Unknown;
    // A resync outweighs the error counts, even where no second was errored.
    if (bar.resyncs > 0)
        return Level::Bad;
    if (bar.erroredSeconds) {
        if (*bar.erroredSeconds <= 0)
            return Level::Clean;
        // With 900 covered seconds, 9 errored ones are Bad and 8 are Errored.
        return double(*bar.erroredSeconds) >= BadSecondShare * double(bar.coveredSeconds) ? Level::Bad : Level::Errored;
    }
    if (bar.erroredIntervals <= 0)
        return Level::Clean;
    return bar.erroredIntervals >= BadIntervalShare * bar.intervals ? Level::Bad : Level::Errored;
}

void BinStripModel::SetBars(QVector<ErrorBar> bars, qint64 from, qint64 to)
{
    m_bars = std::move(bars);
    m_from = from;
    // Keeps the span at one second or more; the strip divides by it.
    m_to = std::max(from, to);
    m_worstSeconds = m_worstCrc = 0;
    for (const ErrorBar &bar : m_bars) {
        m_worstSeconds = std::max(m_worstSeconds, bar.erroredSeconds.value_or(0));
        m_worstCrc = std::max(m_worstCrc, bar.crc.value_or(0));
    }
}

BinStripModel::Look BinStripModel::LookOf(int index) const
{
    if (index < 0 || index >= m_bars.size())
        return {};
    const ErrorBar &bar = m_bars[index];
    Look look{LevelOf(bar), 0, !bar.valid};
    switch (look.level) {
    case Level::Unknown:
        break;
    case Level::Clean:
        look.height = CleanHeight;
        break;
    case Level::Errored:
    case Level::Bad:
        // Each unit is measured against its own worst, so seconds are not compared with CRC
        // counts.
        const double share = bar.erroredSeconds ? logShare(*bar.erroredSeconds, m_worstSeconds)
                                                : logShare(bar.crc.value_or(0), m_worstCrc);
        // At least 0.3, twice a clean bar, so errors stand out even if the count is tiny or
        // absent.
        look.height = std::clamp(share, CleanHeight * 2, 1.0);
        break;
    }
    return look;
}

int BinStripModel::BarAt(qint64 time) const
{
    if (time < m_from || time > m_to)
        return -1;
    // The end is exclusive, so adjacent bars do not both claim the second where they meet.
    const auto found = std::find_if(m_bars.cbegin(), m_bars.cend(), [time](const ErrorBar &bar) {
        return time >= bar.start && time < bar.start + bar.seconds;
    });
    return found == m_bars.cend() ? -1 : int(found - m_bars.cbegin());
}

QString BinStripModel::TextOf(int index, int utcOffsetSeconds) const
{
    if (index < 0 || index >= m_bars.size())
        return {};
    const ErrorBar &bar = m_bars[index];
    const auto local = [utcOffsetSeconds](qint64 time) {
        return QDateTime::fromSecsSinceEpoch(time, Qt::OffsetFromUTC, utcOffsetSeconds);
    };
    const auto moment = [](const QDateTime &time) {
        return DateText(time.date()) + QLatin1Char(' ') + HourMinuteText(time.time());
    };
    const QDateTime start = local(bar.start), end = local(bar.start + bar.seconds);
    // The end repeats the date only if it falls on another day, as for a bar from 23:45 to 00:00.
    const QString when =
        moment(start) + QChar(0x2013) + (start.date() == end.date() ? HourMinuteText(end.time()) : moment(end));
    QStringList parts;
    if (bar.coveredSeconds <= 0) {
        parts << Msg(Msgs::BinNoSamples);
    } else {
        if (bar.erroredSeconds)
            parts << Msg(Msgs::BinErroredSeconds).arg(*bar.erroredSeconds);
        else
            parts << Msg(Msgs::BinErroredIntervals).arg(bar.erroredIntervals).arg(bar.intervals);
        if (bar.crc)
            parts << Msg(Msgs::BinCrc).arg(*bar.crc);
        if (bar.resyncs > 0)
            parts << Msg(Msgs::BinResyncs).arg(bar.resyncs);
        // Whole per cent, rounded down: 600 of 900 seconds gives 66.
        if (!bar.valid)
            parts << Msg(Msgs::BinIncomplete)
                         .arg(std::clamp<qint64>(bar.coveredSeconds * 100 / std::max<qint64>(bar.seconds, 1), 0, 100));
    }
    return when + QStringLiteral(": ") + parts.join(QStringLiteral("; "));
}
