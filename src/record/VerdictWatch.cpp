/*
 * Turns binned samples and resyncs into a verdict, its text and error bars. VerdictWatch slides a
 * window along with the samples, while RangeVerdict works on fixed bins filled by its visitor
 * calls. Both go through MeasuresOf and VerdictOf.
 */
#include "VerdictWatch.h"

#include "i18n/Translator.h"

void VerdictWatch::Sample(const SampleRow &row)
{
    if (!m_started) {
        // The window ends a quarter hour after the first sample, which leaves room for the quarter
        // holding it.
        m_bins = ErrorBinner(row.sample.time - WindowSeconds + ErrorBin::QuarterSeconds,
                             row.sample.time + ErrorBin::QuarterSeconds, ErrorBin::QuarterSeconds);
        m_started = true;
    }
    // Sliding comes first, so that the window has reached the row's time when it is counted.
    m_bins.SlideTo(row.sample.time);
    m_bins.Sample(row);
}

void VerdictWatch::Resync(const ResyncEvent &event)
{
    if (!m_started)
        return;
    m_bins.SlideTo(event.time); // the sample that found it may be stored after it
    m_bins.Resync(event);
}

std::optional<Verdict> VerdictWatch::Current(int utcOffsetSeconds) const
{
    if (!m_started)
        return std::nullopt;
    return VerdictOf(MeasuresOf(m_bins.Bins(), utcOffsetSeconds));
}

QString VerdictWatch::LineOf(const std::optional<Verdict> &verdict)
{
    return verdict ? Msg(Msgs::VerdictOfTheDay).arg(VerdictText(*verdict)) : QString();
}

QString RangeVerdict::Text() const
{
    return Msg(Msgs::VerdictOfRange).arg(VerdictText(VerdictOf(MeasuresOf(m_bins.Bins(), m_utcOffset))));
}

QVector<ErrorBar> RangeVerdict::Bars(qint64 barSeconds) const
{
    QVector<ErrorBin> quarters = m_bins.Bins();
    // The tail bin is added only if it starts within the range and does not overlap the last whole
    // quarter.
    for (const ErrorBin &bin : m_tail.Bins())
        if (bin.start <= m_to && (quarters.isEmpty() || bin.start >= quarters.last().End()))
            quarters << bin;
    return BarsOf(quarters, barSeconds);
}

QString VerdictText(const Verdict &verdict)
{
    const QString level = VerdictLevelText(verdict.level);
    return verdict.reasons.isEmpty() ? level
                                     : level + QStringLiteral(": ") + verdict.reasons.join(QStringLiteral("; "));
}
