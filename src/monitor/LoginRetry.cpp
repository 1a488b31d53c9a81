/*
 * Turns session reports into delayed logins through one single-shot timer. Reported starts it
 * unless retries are off, held or already pending, and LoginDue fires when it runs out. A hold set
 * by Reported lasts until LoginStarting.
 */
#include "LoginRetry.h"

#include <algorithm>
#include <utility>

LoginRetry::LoginRetry()
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, &LoginRetry::LoginDue);
}

void LoginRetry::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (!enabled)
        reset();
}

void LoginRetry::SetFirstWaitMs(int milliseconds)
{
    // At least 1 ms, since a zero wait would stay zero however often it is doubled.
    m_firstWaitMs = std::clamp(milliseconds, 1, LongestWaitMs);
    m_waitMs = m_firstWaitMs;
}

void LoginRetry::LoginStarting()
{
    m_held = false;
}

bool LoginRetry::Reported(SessionReport::Kind kind)
{
    switch (kind) {
    case SessionReport::Kind::LoggedIn:
        reset();
        return false;
    case SessionReport::Kind::LoginRefused: // a refused password is not asked again by itself
    case SessionReport::Kind::EndedByUser:
        reset();
        m_held = true;
        return false;
    case SessionReport::Kind::NoConnection:
    case SessionReport::Kind::ConnectionLost:
        break;
    case SessionReport::Kind::Polled:
    case SessionReport::Kind::PppStopByUser:
        return false;
    }
    if (!m_enabled || m_held || m_timer.isActive())
        return false;
    // By default the waits run 5, 10, 20, 40, 80 and 160 s, then stay at 300 s because 320 is cut.
    if (m_told) // a retry of the series failed
        m_waitMs = std::min(m_waitMs * 2, LongestWaitMs);
    m_timer.start(m_waitMs);
    // The old m_told is returned inverted, so later retries give false until reset clears it.
    return !std::exchange(m_told, true);
}

void LoginRetry::reset()
{
    m_timer.stop();
    m_waitMs = m_firstWaitMs;
    m_told = false;
}
