#pragma once

#include <QString>
#include <optional>

// What an entry of the event timeline tells. The names of EventKindName are stored in the file:
// they never change, a new kind takes a new name.
enum class EventKind {
    ProgramStarted,
    ProgramStopped,
    ModemReachable,
    ModemUnreachable,
    LoggedIn,
    LoginFailed,
    PppUp,
    PppDown,
    WanAddressChanged,
    Resync,
    DynDnsAnswer,
    AlarmRaised,
    AlarmCleared,
    CountersRestarted,
    ClockChanged,
    LineTrained, // the line's mode, annex, path, far end and driver, when they change
};
inline constexpr EventKind LastEventKind = EventKind::LineTrained;

QString EventKindName(EventKind kind);
// Empty for a name this program does not know (a newer program wrote it, or the file is damaged).
std::optional<EventKind> EventKindOfName(const QString &name);

// One entry of the timeline: the text carries its figures (old → new address, DynDNS code and host).
struct HistoryEvent {
    qint64 time = 0; // UTC, seconds since 1970
    EventKind kind = EventKind::ProgramStarted;
    QString text;
};
