#pragma once

#include "AlarmNotifier.h"

#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

class QDBusMessage;

// Tells the desktop of an alarm's raise and clear through the freedesktop notification service
// (org.freedesktop.Notifications.Notify), without waiting for the service on the calling thread.
// A clear replaces the notification of its raise, so the desktop shows one entry per spell.
// Where the service does not answer, or answers wrongly, the fallback shows the texts instead.
class DesktopNotifier final : public QObject, public AlarmNotifier {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DesktopNotifier)
public:
    enum class Urgency : uchar { Normal = 1, Critical = 2 }; // the service's urgency hint
    using Fallback = std::function<void(const QString &summary, const QString &body, Urgency urgency)>;
    static constexpr int ReplyTimeoutMs = 5000;

    // appIcon: an icon name or the path of an image; fallback: may be empty (nothing shown then).
    DesktopNotifier(QString appName, QString appIcon, Fallback fallback,
                    const QDBusConnection &bus = QDBusConnection::sessionBus(), int replyTimeoutMs = ReplyTimeoutMs,
                    QObject *parent = nullptr);

    // Off: nothing is sent and the fallback is not called, also for calls still unanswered; spells
    // raised before are forgotten.
    void SetEnabled(bool enabled) override;

    // alarmKey names the alarm; a raise of an alarm already raised replaces its notification.
    void Raise(const QString &alarmKey, const QString &summary, const QString &body) override;
    void Clear(const QString &alarmKey, const QString &summary, const QString &body) override;
    // A notice that is not held (a new WAN address): urgency normal, replaces nothing.
    void Tell(const QString &summary, const QString &body) override;

    int ActiveSpells() const { return int(m_spells.size()); } // raised and not yet cleared

private:
    struct Notice {
        QString Summary, Body;
        Urgency Level = Urgency::Normal;
    };
    // An alarm raised and not yet cleared.
    struct Spell {
        quint64 Call = 0;                 // the raise's call; replies to other calls are stale
        bool Answered = false;            // the raise's reply (or its failure) came
        quint32 Id = 0;                   // the service's id of the raise's notification; 0: none
        std::optional<Notice> Clear = {}; // a clear that came before the raise was answered
    };
    using Answer = std::function<void(quint32 id)>; // 0: the call failed

    void send(const Notice &notice, quint32 replacesId, Answer answered = {});
    void finish(const QDBusMessage &reply, const Notice &notice, const Answer &answered);
    void raiseAnswered(const QString &alarmKey, quint64 call, quint32 id);
    void fallBack(const Notice &notice) const;

    const QString m_appName, m_appIcon;
    const Fallback m_fallback;
    const QDBusConnection m_bus;
    const int m_replyTimeoutMs;
    bool m_enabled = true;
    quint64 m_calls = 0;
    QHash<QString, Spell> m_spells;
};
