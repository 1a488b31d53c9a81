#pragma once

#include "modem/ModemLink.h"

#include <QObject>
#include <QTimer>

// Logs in again by itself after the network lost the modem (no connection, connection lost): the
// wait doubles from the first one up to five minutes, and a login starts it over. A refused login,
// the user's disconnect and the terminal taking the modem hold the retries until the next login
// attempt, which is then the user's (or the terminal's giving the modem back).
class LoginRetry final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginRetry)
public:
    static constexpr int FirstWaitMs = 5000;
    static constexpr int LongestWaitMs = 5 * 60 * 1000;

    LoginRetry();

    void SetEnabled(bool enabled); // off drops a pending retry
    void SetFirstWaitMs(int milliseconds);
    void LoginStarting(); // lifts a hold
    // True when the report began a series of retries: the caller tells it once.
    bool Reported(SessionReport::Kind kind);
    bool Pending() const { return m_timer.isActive(); }
    int WaitMs() const { return m_waitMs; } // of the pending retry, else of the first

signals:
    void LoginDue();

private:
    void reset();

    QTimer m_timer;
    int m_firstWaitMs = FirstWaitMs;
    int m_waitMs = FirstWaitMs;
    bool m_enabled = true;
    bool m_held = false;
    bool m_told = false; // the series began and was told
};
