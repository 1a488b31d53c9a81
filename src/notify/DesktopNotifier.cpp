/*
 * Sends notices over D-Bus without blocking and keeps a spell per alarm key until its clear.
 * Raise, Clear and Tell go through send; the reply, or the lack of a bus, ends in finish, which
 * calls the fallback on failure and passes a raise's id on to raiseAnswered. That id is known only
 * after the reply, so a clear that comes earlier waits in the spell. Replies arrive through this
 * object's event loop and m_spells has no lock, so calls belong on the object's own thread.
 */
#include "DesktopNotifier.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QVariantMap>

namespace {
const QString NotificationService = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationPath = QStringLiteral("/org/freedesktop/Notifications");
const QString NotificationInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr qint32 ServerDecidesExpiry = -1;

// The id in a Notify reply; nothing for an error, a time-out or a reply of another type.
std::optional<quint32> notificationId(const QDBusMessage &reply)
{
    const QVariantList arguments = reply.arguments();
    // The type is tested before the value is read, as a value of another type could convert to 0
    // or to a meaningless id. The empty message that send passes without a bus fails here too.
    if (reply.type() != QDBusMessage::ReplyMessage || arguments.size() != 1 ||
        arguments.first().metaType() != QMetaType::fromType<quint32>())
        return std::nullopt;
    return arguments.first().value<quint32>();
}
} // namespace

DesktopNotifier::DesktopNotifier(QString appName, QString appIcon, Fallback fallback, const QDBusConnection &bus,
                                 int replyTimeoutMs, QObject *parent)
    : QObject(parent), m_appName(std::move(appName)), m_appIcon(std::move(appIcon)), m_fallback(std::move(fallback)),
      m_bus(bus), m_replyTimeoutMs(replyTimeoutMs)
{
}

void DesktopNotifier::SetEnabled(bool enabled)
{
    m_enabled = enabled;
    if (enabled)
        return;
    m_spells.clear();
    // Deleting a watcher drops its finished handler, so neither the fallback nor raiseAnswered
    // runs for a call made before the switch-off.
    qDeleteAll(findChildren<QDBusPendingCallWatcher *>(Qt::FindDirectChildrenOnly)); // their answers are dropped
}

void DesktopNotifier::Tell(const QString &summary, const QString &body)
{
    if (m_enabled)
        send({summary, body, Urgency::Normal}, 0);
}

void DesktopNotifier::Raise(const QString &alarmKey, const QString &summary, const QString &body)
{
    if (!m_enabled)
        return;
    // 0 asks the service for a new notification; it stays 0 unless an answered raise left an id to
    // replace.
    quint32 replacesId = 0;
    if (const auto old = m_spells.constFind(alarmKey); old != m_spells.cend()) {
        if (old->Clear)
            send(*old->Clear, 0); // that spell ended before its raise was answered
        else
            replacesId = old->Id;
    }
    const quint64 call = ++m_calls;
    // Stored before sending: without a bus, send runs the answer before it returns, and
    // raiseAnswered must find this spell. The insert also overwrites the old one: if a key is
    // raised as call 1 and again as call 2, the late answer to 1 meets Call 2 and is ignored.
    m_spells.insert(alarmKey, Spell{.Call = call});
    send({summary, body, Urgency::Critical}, replacesId,
         [this, alarmKey, call](quint32 id) { raiseAnswered(alarmKey, call, id); });
}

void DesktopNotifier::Clear(const QString &alarmKey, const QString &summary, const QString &body)
{
    if (!m_enabled)
        return;
    const Notice notice{summary, body, Urgency::Normal};
    const auto spell = m_spells.find(alarmKey);
    if (spell == m_spells.end()) {
        send(notice, 0); // raised while off
        return;
    }
    if (!spell->Answered) {
        spell->Clear = notice; // sent with the raise's id once it is known
        return;
    }
    // The id is copied first because the erase ends the iterator's life. It is 0 when the raise
    // failed, and the clear then appears as a new notification.
    const quint32 replacesId = spell->Id;
    m_spells.erase(spell);
    send(notice, replacesId);
}

void DesktopNotifier::raiseAnswered(const QString &alarmKey, quint64 call, quint32 id)
{
    const auto spell = m_spells.find(alarmKey);
    if (spell == m_spells.end() || spell->Call != call)
        return; // raised again or switched off meanwhile
    if (!spell->Clear) {
        spell->Answered = true;
        spell->Id = id;
        return;
    }
    // A copy, not a reference, since the erase destroys the spell that holds the notice.
    const Notice clear = *spell->Clear;
    m_spells.erase(spell);
    send(clear, id);
}

void DesktopNotifier::send(const Notice &notice, quint32 replacesId, Answer answered)
{
    QDBusMessage call = QDBusMessage::createMethodCall(NotificationService, NotificationPath, NotificationInterface,
                                                       QStringLiteral("Notify"));
    // The icon as the image too: services that draw only the image, or that drop the icon of a
    // notification that replaces another, show it on every one.
    const QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue(uchar(notice.Level))},
                            {QStringLiteral("image-path"), m_appIcon}};
    call << m_appName << replacesId << m_appIcon << notice.Summary << notice.Body << QStringList() << hints
         << ServerDecidesExpiry;
    if (!m_bus.isConnected())
        return finish(QDBusMessage(), notice, answered); // no call would ever be answered
    // As a direct child of this object, the watcher can be found by SetEnabled and is deleted
    // along with the notifier.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call, m_replyTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, notice, answered = std::move(answered)](QDBusPendingCallWatcher *finished) {
                // Deleted later, not at once, because the watcher is still emitting the signal
                // that runs this handler.
                finished->deleteLater();
                finish(finished->reply(), notice, answered);
            });
}

void DesktopNotifier::finish(const QDBusMessage &reply, const Notice &notice, const Answer &answered)
{
    const std::optional<quint32> id = notificationId(reply);
    if (!id)
        fallBack(notice);
    // A failure is passed on as 0 too, so the spell still counts as answered and a waiting clear
    // is sent.
    if (answered)
        answered(id.value_or(0));
}

void DesktopNotifier::fallBack(const Notice &notice) const
{
    if (m_fallback)
        m_fallback(notice.Summary, notice.Body, notice.Level);
}
