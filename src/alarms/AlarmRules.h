#pragma once

#include "i18n/Messages.h"
#include "linedata/HistoryRows.h"
#include "linedata/QuotaUse.h"
#include "settings/AlarmSettings.h"

#include <QSet>
#include <QString>
#include <QVector>
#include <array>
#include <deque>

AlarmSeverity SeverityOf(AlarmRule rule);

// One thing to tell: an alarm raised or cleared, or a notice that is not held (WAN address).
struct AlarmChange {
    enum class Type { Raised, Cleared, Notice };
    Type type = Type::Raised;
    AlarmRule rule = AlarmRule::LowMargin;
    AlarmSeverity severity = AlarmSeverity::None;
    QString text; // with its figures
    qint64 time = 0;
};

struct ActiveAlarm {
    AlarmRule rule = AlarmRule::LowMargin;
    AlarmSeverity severity = AlarmSeverity::None;
    QString text; // the raise's
    qint64 since = 0;
};

enum class PppLinkState { Up, Down, NoInterface };

// Turns what the controller sees into alarms: each input returns the changes it caused, in order.
// An alarm is raised once and held until its clear; a sample rule needs HoldSamples samples in a
// row to raise and as many to clear, so a value flapping around the threshold raises at most once
// a hold period. A sample after a gap decides nothing and starts the counts anew. Times are UTC
// seconds; the time rules are decided at each observation (the controller's status poll).
class AlarmRules final {
public:
    explicit AlarmRules(const AlarmSettings &settings = {});

    // A rule switched off clears its alarm at once (time: now).
    QVector<AlarmChange> SetSettings(const AlarmSettings &settings, qint64 time);
    const AlarmSettings &Settings() const { return m_settings; }

    // A stored sample: margins and DS CRC of its interval.
    QVector<AlarmChange> Sample(const SampleRow &row);
    QVector<AlarmChange> Resync(qint64 time);
    QVector<AlarmChange> PppObserved(PppLinkState state, qint64 time);
    QVector<AlarmChange> ModemObserved(bool connected, qint64 time);
    // The user ended the session or dropped PPP: a spell not yet raised is no spell; a raised
    // alarm holds until its clear.
    void StopWatching();
    // An address that was there before and differs: a notice (the first address and the loss of
    // it are told by PPP up and down).
    QVector<AlarmChange> WanAddressChanged(const QString &oldAddress, const QString &newAddress, qint64 time);
    // The first word of the service's answer (good, nochg, badauth, ...) and the host it was for;
    // the alarm clears once every host that refused has accepted again.
    QVector<AlarmChange> DynDnsAnswered(const QString &code, const QString &host, qint64 time);
    // The quota rules raise once per billing period each; a new period, a quota that the use no
    // longer reaches or no quota clears them.
    QVector<AlarmChange> UsageObserved(const QuotaUse &use, qint64 time);
    // A quota rule raised in period by an earlier run: held again without telling when reached.
    void QuotaRaisedBefore(AlarmRule rule, const QString &period);

    QVector<ActiveAlarm> Active() const; // in the order of AlarmRule
    AlarmSeverity WorstActive() const;

    // The answers that stop updates until the user acts or the service recovers: every failure
    // word of the DynDNS protocol.
    static bool IsRefusal(const QString &code);

private:
    struct Held {
        bool raised = false;
        qint64 since = 0;
        QString text;
    };
    // Consecutive samples on the bad and on the good side of a sample rule.
    struct Run {
        int bad = 0, good = 0;
    };

    bool enabled(AlarmRule rule) const;
    void raise(AlarmRule rule, const QString &text, qint64 time, QVector<AlarmChange> &changes);
    void clear(AlarmRule rule, const QString &text, qint64 time, QVector<AlarmChange> &changes);
    // Counts a sample's verdict (empty: neither side) and raises or clears after HoldSamples.
    void count(AlarmRule rule, Run &run, std::optional<bool> bad, const QString &raiseText, const QString &clearText,
               qint64 time, QVector<AlarmChange> &changes);
    void checkMargin(const SampleRow &row, QVector<AlarmChange> &changes);
    void checkErrors(const SampleRow &row, QVector<AlarmChange> &changes);
    void checkResyncs(qint64 time, QVector<AlarmChange> &changes);
    void checkQuota(AlarmRule rule, int percent, const MessageText &raiseText, const QuotaUse &use, qint64 time,
                    QVector<AlarmChange> &changes);
    void checkDownFor(AlarmRule rule, const std::optional<qint64> &downSince, int limitSeconds,
                      const MessageText &raiseText, qint64 time, QVector<AlarmChange> &changes);

    AlarmSettings m_settings;
    std::array<Held, AlarmRuleCount> m_held;
    Run m_margin, m_errors;
    std::optional<qint64> m_lastSampleTime;
    std::deque<qint64> m_resyncTimes; // of the last hour, oldest first
    std::optional<qint64> m_pppDownSince, m_unreachableSince;
    QSet<QString> m_refusingHosts;                        // the hosts of Domain whose last answer refused
    std::array<QString, AlarmRuleCount> m_raisedInPeriod; // of the quota rules
};
