/*
 * Compares each session report with the remembered reachability, PPP state and WAN address, and
 * gathers the differences as timeline events and alarm changes in one Outcome. Report sends every
 * kind but the user's two stops through reachable, and a poll goes on to polled. Reachability and
 * PPP events come with a change of state, while the rules are given the current state at each
 * observation. m_userStop carries a disconnect the user asked for across the polls that follow it.
 */
#include "LinkWatch.h"

#include "base/TextUtils.h"
#include "i18n/Translator.h"

LinkWatch::Outcome LinkWatch::Report(const SessionReport &report, const SessionState &state, qint64 time)
{
    Outcome out;
    switch (report.kind) {
    case SessionReport::Kind::LoggedIn:
        // Runs before the login event is added, so a modem that comes back is listed as reachable
        // first and as logged in second.
        reachable(true, {}, time, out);
        add(out, EventKind::LoggedIn, Msg(Msgs::EventLoggedIn), time);
        break;
    case SessionReport::Kind::LoginRefused:
        reachable(true, {}, time, out); // it answered
        add(out, EventKind::LoginFailed, Msg(Msgs::EventLoginFailed).arg(report.reason), time);
        break;
    case SessionReport::Kind::NoConnection:
    case SessionReport::Kind::ConnectionLost:
        reachable(false, report.reason, time, out);
        break;
    case SessionReport::Kind::Polled:
        reachable(true, {}, time, out);
        polled(state, time, out);
        break;
    case SessionReport::Kind::EndedByUser:
        m_rules.StopWatching();
        break;
    case SessionReport::Kind::PppStopByUser:
        m_userStop = UserStop::Asked;
        m_rules.StopWatching();
        break;
    }
    return out;
}

LinkWatch::Outcome LinkWatch::StillUnreachable(qint64 time)
{
    Outcome out;
    if (Unreachable())
        out.changes = m_rules.ModemObserved(false, time);
    return out;
}

void LinkWatch::reachable(bool yes, const QString &reason, qint64 time, Outcome &out)
{
    // An empty optional differs from both true and false, so the first attempt gets in here too. A
    // first failure makes an event; a first success makes none, as nothing was lost before it.
    if (m_reachable != yes) {
        if (!yes)
            add(out, EventKind::ModemUnreachable, Msg(Msgs::EventModemUnreachable).arg(reason), time);
        else if (m_reachable.has_value())
            add(out, EventKind::ModemReachable, Msg(Msgs::EventModemReachable), time);
    }
    m_reachable = yes;
    out.changes += m_rules.ModemObserved(yes, time);
}

void LinkWatch::polled(const SessionState &state, qint64 time, Outcome &out)
{
    const bool up = state.PppoeOn;
    // The first poll makes an entry whether PPP is up or down, because the unset m_pppUp equals
    // neither.
    if (m_pppUp != up) {
        if (up)
            add(out, EventKind::PppUp, Msg(Msgs::EventPppUp).arg(state.CurrentIP), time);
        else
            add(out, EventKind::PppDown, Msg(m_userStop != UserStop::None ? Msgs::EventPppStopped : Msgs::EventPppDown),
                time);
    }
    m_pppUp = up;
    if (!up) {
        if (m_userStop == UserStop::None) {
            const PppLinkState link = state.CurrentIP.isEmpty() ? PppLinkState::NoInterface : PppLinkState::Down;
            out.changes += m_rules.PppObserved(link, time);
        } else {
            m_userStop = UserStop::SeenDown;
        }
        return;
    }
    // After a stop, a poll that still finds PPP up leaves Asked standing; the next one finding it
    // down sets SeenDown and logs a stop, not a loss; the next up ends the stop.
    if (m_userStop == UserStop::SeenDown) // up again; while only asked, the modem may still be dropping it
        m_userStop = UserStop::None;
    if (IsValidIP(state.CurrentIP)) {
        // The first address seen is just remembered. Since m_wanAddress outlasts a PPP drop, a
        // redial that brings another address is noticed as well.
        if (!m_wanAddress.isEmpty() && m_wanAddress != state.CurrentIP) {
            add(out, EventKind::WanAddressChanged, Msg(Msgs::AlarmWanAddressChanged).arg(m_wanAddress, state.CurrentIP),
                time);
            out.changes += m_rules.WanAddressChanged(m_wanAddress, state.CurrentIP, time);
        }
        m_wanAddress = state.CurrentIP;
    }
    out.changes += m_rules.PppObserved(PppLinkState::Up, time);
}

void LinkWatch::add(Outcome &out, EventKind kind, const QString &text, qint64 time)
{
    out.events.append(HistoryEvent{time, kind, text});
}
