#pragma once

#include "AlarmRules.h"
#include "linedata/HistoryEvent.h"
#include "modem/ModemLink.h"

#include <QVector>
#include <optional>

// Turns the session's reports into entries of the event timeline and into the alarm rules'
// observations. Only changes make entries: a poll that finds what the last one found adds none.
class LinkWatch final {
public:
    struct Outcome {
        QVector<HistoryEvent> events;
        QVector<AlarmChange> changes;
    };

    explicit LinkWatch(AlarmRules &rules) : m_rules(rules) {}

    Outcome Report(const SessionReport &report, const SessionState &state, qint64 time);
    // While the modem is unreachable the rule needs to be asked again as time passes.
    Outcome StillUnreachable(qint64 time);
    bool Unreachable() const { return m_reachable == false; }
    bool PppUp() const { return m_pppUp == true; }
    QString WanAddress() const { return m_wanAddress; } // the last one seen, kept while PPP is down

private:
    void reachable(bool yes, const QString &reason, qint64 time, Outcome &out);
    void polled(const SessionState &state, qint64 time, Outcome &out);
    static void add(Outcome &out, EventKind kind, const QString &text, qint64 time);

    AlarmRules &m_rules;
    std::optional<bool> m_reachable; // unknown before the first attempt
    std::optional<bool> m_pppUp;
    // The user's stop holds until PPP is seen down and then up again (the user's start, a dial): a
    // poll while the modem is still dropping it sees it up.
    enum class UserStop { None, Asked, SeenDown };
    UserStop m_userStop = UserStop::None;
    QString m_wanAddress;
};
