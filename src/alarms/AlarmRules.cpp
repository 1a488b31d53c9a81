/*
 * Turns line samples, resyncs, link states, DynDNS answers and quota use into alarm changes. Each
 * input builds a local list that the private helpers append to and returns it. The helpers raise
 * and clear write m_held, the state of each rule that Active and WorstActive read, together with
 * the matching change; only checkQuota also sets it silently. Resyncs expire by time alone and
 * there is no timer, so the sample, link, address and DynDNS inputs run checkResyncs before their
 * own decision.
 */
#include "AlarmRules.h"

#include "i18n/Translator.h"
#include "linedata/FigureText.h"

#include <algorithm>
#include <limits>

namespace {

constexpr qint64 ResyncWindowSeconds = 60 * 60;
// The hour's resyncs are all kept, so that the texts count them whatever the threshold was; one
// a second is more than the sampler finds (a resync a sample, ten seconds apart at the least).
constexpr std::size_t MaxResyncsKept = ResyncWindowSeconds;

// The value indexes m_held and m_raisedInPeriod, and loops cast it back, so the values of
// AlarmRule must run from 0 to AlarmRuleCount - 1 without holes.
int index(AlarmRule rule)
{
    return static_cast<int>(rule);
}

} // namespace

AlarmSeverity SeverityOf(AlarmRule rule)
{
    return AlarmRuleRowOf(rule).severity;
}

AlarmRules::AlarmRules(const AlarmSettings &settings) : m_settings(settings) {}

// The rule's table row holds a pointer to a member of AlarmSettings; the .* operator binds after
// the call and the dot, so it reads that switch from the current settings.
bool AlarmRules::enabled(AlarmRule rule) const
{
    return m_settings.*AlarmRuleRowOf(rule).enabled;
}

// Only the switches act here. A changed threshold or hold count takes effect at the next input
// that judges its rule, and switching a rule on raises nothing by itself.
QVector<AlarmChange> AlarmRules::SetSettings(const AlarmSettings &settings, qint64 time)
{
    m_settings = settings;
    QVector<AlarmChange> changes;
    for (int r = 0; r < AlarmRuleCount; ++r) {
        const auto rule = static_cast<AlarmRule>(r);
        if (m_held[r].raised && !enabled(rule))
            clear(rule, Msg(Msgs::AlarmSwitchedOff).arg(m_held[r].text), time, changes);
    }
    return changes;
}

void AlarmRules::raise(AlarmRule rule, const QString &text, qint64 time, QVector<AlarmChange> &changes)
{
    m_held[index(rule)] = {true, time, text};
    changes.append({AlarmChange::Type::Raised, rule, SeverityOf(rule), text, time});
}

// The held text is wiped before the change is appended, so text must not be a reference to that
// held text; SetSettings passes a newly built string.
void AlarmRules::clear(AlarmRule rule, const QString &text, qint64 time, QVector<AlarmChange> &changes)
{
    m_held[index(rule)] = {};
    changes.append({AlarmChange::Type::Cleared, rule, SeverityOf(rule), text, time});
}

void AlarmRules::count(AlarmRule rule, Run &run, std::optional<bool> bad, const QString &raiseText,
                       const QString &clearText, qint64 time, QVector<AlarmChange> &changes)
{
    // A hold of zero or less would raise on no bad sample at all, so at least one is needed.
    const int hold = std::max(m_settings.holdSamples, 1);
    if (!enabled(rule)) {
        run = {};
        return;
    }
    // An empty verdict equals neither true nor false, so it zeroes both runs: with a hold of 3,
    // bad, bad, empty, bad leaves run.bad at 1 and raises nothing. Capping at hold keeps the
    // counters from growing without end.
    run.bad = bad == true ? std::min(run.bad + 1, hold) : 0;
    run.good = bad == false ? std::min(run.good + 1, hold) : 0;
    const bool raised = m_held[index(rule)].raised;
    if (!raised && run.bad >= hold)
        raise(rule, raiseText, time, changes);
    else if (raised && run.good >= hold)
        clear(rule, clearText, time, changes);
}

QVector<AlarmChange> AlarmRules::Sample(const SampleRow &row)
{
    QVector<AlarmChange> changes;
    const qint64 time = row.sample.time;
    checkResyncs(time, changes);
    // Only the runs are dropped; an alarm already raised stays held through the gap and needs a
    // full run of good samples afterwards.
    if (row.afterGap || row.sample.showtime == false) { // a line out of showtime has nothing to judge
        m_margin = {};
        m_errors = {};
    } else {
        checkMargin(row, changes);
        checkErrors(row, changes);
    }
    // Set after checkErrors, which needs the previous time, and also for samples that were not
    // judged, so that the next one has a start for its interval.
    m_lastSampleTime = time;
    return changes;
}

void AlarmRules::checkMargin(const SampleRow &row, QVector<AlarmChange> &changes)
{
    const std::optional<int> &ds = row.sample.dsMarginTenths, &us = row.sample.usMarginTenths;
    // Low below MarginDb, recovered from MarginDb + 1 on; between the two neither.
    std::optional<bool> low;
    if (ds || us) {
        // A missing direction counts as the largest int, so the other one decides alone. With
        // marginDb 6, 59 tenths is low, 70 is recovered, and 65 is neither and breaks both runs.
        const int lowest =
            std::min(ds.value_or(std::numeric_limits<int>::max()), us.value_or(std::numeric_limits<int>::max()));
        if (lowest < m_settings.marginDb * 10)
            low = true;
        else if (lowest >= (m_settings.marginDb + 1) * 10)
            low = false;
    }
    const int hold = std::max(m_settings.holdSamples, 1);
    count(AlarmRule::LowMargin, m_margin, low,
          Msg(Msgs::AlarmLowMarginRaised).arg(DecibelText(ds), DecibelText(us)).arg(m_settings.marginDb).arg(hold),
          Msg(Msgs::AlarmLowMarginCleared).arg(DecibelText(ds), DecibelText(us)).arg(m_settings.marginDb + 1).arg(hold),
          row.sample.time, changes);
}

void AlarmRules::checkErrors(const SampleRow &row, QVector<AlarmChange> &changes)
{
    const qint64 time = row.sample.time;
    const std::optional<qint64> crc = row.ErrorDelta(true, SampleRow::Error::Crc);
    // Without an earlier sample, or when time did not advance, the interval is 0 and the verdict
    // stays empty, which also avoids dividing by zero.
    const qint64 seconds = m_lastSampleTime && *m_lastSampleTime < time ? time - *m_lastSampleTime : 0;
    std::optional<bool> many;
    double perMinute = 0;
    if (crc && seconds > 0) {
        // The delta is scaled to a minute so that the threshold does not depend on the sampling
        // interval: 5 errors in 10 seconds make 30.0.
        perMinute = double(*crc) * 60.0 / double(seconds);
        many = perMinute >= m_settings.crcPerMinute;
    }
    const QString figure = QString::number(perMinute, 'f', 1);
    const int hold = std::max(m_settings.holdSamples, 1);
    count(AlarmRule::Errors, m_errors, many,
          Msg(Msgs::AlarmErrorsRaised).arg(figure).arg(m_settings.crcPerMinute).arg(hold),
          Msg(Msgs::AlarmErrorsCleared).arg(figure).arg(m_settings.crcPerMinute).arg(hold), time, changes);
}

QVector<AlarmChange> AlarmRules::Resync(qint64 time)
{
    QVector<AlarmChange> changes;
    const int limit = std::max(m_settings.resyncsPerHour, 1);
    // Inserted in order even when a resync is reported late, because checkResyncs expires from the
    // front and relies on the oldest being there.
    m_resyncTimes.insert(std::upper_bound(m_resyncTimes.begin(), m_resyncTimes.end(), time), time);
    if (m_resyncTimes.size() > MaxResyncsKept)
        m_resyncTimes.pop_front();
    // Expired entries go before the count is compared. Both places use the same limit, so one call
    // cannot clear the alarm and raise it again.
    checkResyncs(time, changes);
    if (enabled(AlarmRule::Resyncs) && !m_held[index(AlarmRule::Resyncs)].raised && int(m_resyncTimes.size()) >= limit)
        raise(AlarmRule::Resyncs, Msg(Msgs::AlarmResyncsRaised).arg(m_resyncTimes.size()).arg(limit), time, changes);
    return changes;
}

void AlarmRules::checkResyncs(qint64 time, QVector<AlarmChange> &changes)
{
    // A resync exactly an hour old is out. With a limit of 3 and resyncs at 0, 1000 and 2000, the
    // alarm raised at 2000 clears at the first observation from 3600 on, when two are left.
    while (!m_resyncTimes.empty() && m_resyncTimes.front() <= time - ResyncWindowSeconds)
        m_resyncTimes.pop_front();
    const int limit = std::max(m_settings.resyncsPerHour, 1);
    if (m_held[index(AlarmRule::Resyncs)].raised && int(m_resyncTimes.size()) < limit)
        clear(AlarmRule::Resyncs, Msg(Msgs::AlarmResyncsCleared).arg(m_resyncTimes.size()).arg(limit), time, changes);
}

// The caller must have set downSince, as it is read unchecked. The alarm's own time is that of
// this observation, while the text gives the length of the spell so far; a limit of 0 raises at
// the first observation.
void AlarmRules::checkDownFor(AlarmRule rule, const std::optional<qint64> &downSince, int limitSeconds,
                              const MessageText &raiseText, qint64 time, QVector<AlarmChange> &changes)
{
    const qint64 lasted = time - *downSince;
    if (enabled(rule) && !m_held[index(rule)].raised && lasted >= limitSeconds)
        raise(rule, Msg(raiseText).arg(lasted), time, changes);
}

// Down and NoInterface count alike as one spell, and moving between them does not restart it.
QVector<AlarmChange> AlarmRules::PppObserved(PppLinkState state, qint64 time)
{
    QVector<AlarmChange> changes;
    checkResyncs(time, changes);
    if (state == PppLinkState::Up) {
        // A raised alarm implies that m_pppDownSince is set: it is raised only after the start is
        // stored, and StopWatching keeps the start while the alarm is held. The reset must come
        // after the text has used it.
        if (m_held[index(AlarmRule::PppDown)].raised)
            clear(AlarmRule::PppDown, Msg(Msgs::AlarmPppDownCleared).arg(time - *m_pppDownSince), time, changes);
        m_pppDownSince.reset();
        return changes;
    }
    if (!m_pppDownSince || time < *m_pppDownSince) // the clock was set back: counted from now
        m_pppDownSince = time;
    checkDownFor(AlarmRule::PppDown, m_pppDownSince, m_settings.pppDownSeconds, Msgs::AlarmPppDownRaised, time,
                 changes);
    return changes;
}

// Follows the same steps as PppObserved, with its own start time and limit.
QVector<AlarmChange> AlarmRules::ModemObserved(bool connected, qint64 time)
{
    QVector<AlarmChange> changes;
    checkResyncs(time, changes);
    if (connected) {
        if (m_held[index(AlarmRule::ModemUnreachable)].raised)
            clear(AlarmRule::ModemUnreachable, Msg(Msgs::AlarmUnreachableCleared).arg(time - *m_unreachableSince), time,
                  changes);
        m_unreachableSince.reset();
        return changes;
    }
    if (!m_unreachableSince || time < *m_unreachableSince)
        m_unreachableSince = time;
    checkDownFor(AlarmRule::ModemUnreachable, m_unreachableSince, m_settings.unreachableSeconds,
                 Msgs::AlarmUnreachableRaised, time, changes);
    return changes;
}

// The start of a spell already raised is kept, because the later clear reads it to tell how long
// the spell lasted.
void AlarmRules::StopWatching()
{
    if (!m_held[index(AlarmRule::PppDown)].raised)
        m_pppDownSince.reset();
    if (!m_held[index(AlarmRule::ModemUnreachable)].raised)
        m_unreachableSince.reset();
}

QVector<AlarmChange> AlarmRules::WanAddressChanged(const QString &oldAddress, const QString &newAddress, qint64 time)
{
    QVector<AlarmChange> changes;
    checkResyncs(time, changes);
    // The notice goes straight into the list and never into m_held, so Active does not show it and
    // nothing has to clear it.
    if (enabled(AlarmRule::WanAddressChanged) && !oldAddress.isEmpty() && !newAddress.isEmpty() &&
        oldAddress != newAddress)
        changes.append({AlarmChange::Type::Notice, AlarmRule::WanAddressChanged, AlarmSeverity::None,
                        Msg(Msgs::AlarmWanAddressChanged).arg(oldAddress, newAddress), time});
    return changes;
}

// Compares the whole word with regard to case and does not trim; DynDnsAnswered trims before
// calling.
bool AlarmRules::IsRefusal(const QString &code)
{
    static const char *const refusals[] = {"badauth", "!donator", "notfqdn", "nohost", "!yours", "numhost",
                                           "abuse",   "badagent", "badsys",  "dnserr", "911"};
    return std::any_of(std::begin(refusals), std::end(refusals),
                       [&code](const char *refusal) { return code == QLatin1String(refusal); });
}

QVector<AlarmChange> AlarmRules::DynDnsAnswered(const QString &code, const QString &host, qint64 time)
{
    QVector<AlarmChange> changes;
    checkResyncs(time, changes);
    const QString word = code.trimmed();
    const bool raised = m_held[index(AlarmRule::DynDnsRefused)].raised;
    if (IsRefusal(word)) {
        // Hosts are recorded even while the alarm is raised or the rule is off, so that the clear
        // waits for each of them. A word that is neither a refusal nor an acceptance changes
        // nothing.
        m_refusingHosts.insert(host);
        if (!raised && enabled(AlarmRule::DynDnsRefused))
            raise(AlarmRule::DynDnsRefused, Msg(Msgs::AlarmDynDnsRefusedRaised).arg(word, host), time, changes);
    } else if (word == QLatin1String("good") || word == QLatin1String("nochg")) {
        m_refusingHosts.remove(host);
        if (raised && m_refusingHosts.isEmpty()) // every host of the account accepts again
            clear(AlarmRule::DynDnsRefused, Msg(Msgs::AlarmDynDnsRefusedCleared).arg(word, host), time, changes);
    }
    return changes;
}

// The two rules are judged independently, the warning first: use that jumps from 70 to 100 percent
// raises both in one call.
QVector<AlarmChange> AlarmRules::UsageObserved(const QuotaUse &use, qint64 time)
{
    QVector<AlarmChange> changes;
    checkQuota(AlarmRule::QuotaWarning, 80, Msgs::QuotaWarningRaised, use, time, changes);
    checkQuota(AlarmRule::QuotaExceeded, 100, Msgs::QuotaExceededRaised, use, time, changes);
    return changes;
}

void AlarmRules::QuotaRaisedBefore(AlarmRule rule, const QString &period)
{
    m_raisedInPeriod[index(rule)] = period;
}

void AlarmRules::checkQuota(AlarmRule rule, int percent, const MessageText &raiseText, const QuotaUse &use, qint64 time,
                            QVector<AlarmChange> &changes)
{
    Held &held = m_held[index(rule)];
    QString &raisedIn = m_raisedInPeriod[index(rule)];
    // The quota is tested first, so no quota means not reached and there is no division by zero.
    const bool reached = use.quotaBytes > 0 && use.used / double(use.quotaBytes) * 100 >= percent;
    const QString clearText = Msg(Msgs::QuotaCleared).arg(use.usedText, use.periodText);
    // In a new period whose use already reaches the limit, this clears the old alarm and the code
    // below raises the new one in the same call.
    if (held.raised && (!reached || raisedIn != use.period)) {
        clear(rule, clearText, time, changes);
        if (raisedIn == use.period)
            raisedIn.clear(); // the quota grew: reaching it again is news
    }
    if (held.raised || !reached || !enabled(rule))
        return;
    // Reached after QuotaRaisedBefore, or when the rule was switched off and on within the period:
    // the alarm is held for Active, but no change is appended.
    if (raisedIn == use.period) {
        held = {true, time, Msg(raiseText).arg(use.usedText, use.periodText)}; // told in this period already
        return;
    }
    // Remembering the period is what keeps a second raise from being told before the next one.
    raisedIn = use.period;
    raise(rule, Msg(raiseText).arg(use.usedText, use.periodText), time, changes);
}

QVector<ActiveAlarm> AlarmRules::Active() const
{
    QVector<ActiveAlarm> active;
    for (int r = 0; r < AlarmRuleCount; ++r)
        if (m_held[r].raised)
            active.append(
                {static_cast<AlarmRule>(r), SeverityOf(static_cast<AlarmRule>(r)), m_held[r].text, m_held[r].since});
    return active;
}

AlarmSeverity AlarmRules::WorstActive() const
{
    AlarmSeverity worst = AlarmSeverity::None;
    // std::max compares the enumerators by value, so AlarmSeverity must be declared from mildest
    // to gravest, with None lowest as the result when nothing is active.
    for (const ActiveAlarm &alarm : Active())
        worst = std::max(worst, alarm.severity);
    return worst;
}
