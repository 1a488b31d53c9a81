#pragma once

#include <QString>

// Where alarms are told beyond the event log: the desktop's notifications.
class AlarmNotifier {
public:
    virtual ~AlarmNotifier() = default;

    // Off: nothing is told; alarms raised before are forgotten.
    virtual void SetEnabled(bool enabled) = 0;
    // alarmKey names the alarm; a raise of an alarm already raised replaces its notice, and a
    // clear replaces the notice of its raise.
    virtual void Raise(const QString &alarmKey, const QString &summary, const QString &body) = 0;
    virtual void Clear(const QString &alarmKey, const QString &summary, const QString &body) = 0;
    // A notice that is not held (a new WAN address).
    virtual void Tell(const QString &summary, const QString &body) = 0;
};
