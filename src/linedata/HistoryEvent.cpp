/*
 * Maps each event kind to the name stored for it and back. Both directions scan one table, so a
 * name written by one is found by the other.
 */
#include "HistoryEvent.h"

#include <array>

namespace {

struct KindName {
    EventKind kind;
    const char *name;
};

// Each kind needs exactly one entry here, and the array size must grow with the enum. A kind left
// out would be stored under an empty name and could not be read back.
constexpr std::array<KindName, 16> kindNames{{
    {EventKind::ProgramStarted, "program_started"},
    {EventKind::ProgramStopped, "program_stopped"},
    {EventKind::ModemReachable, "modem_reachable"},
    {EventKind::ModemUnreachable, "modem_unreachable"},
    {EventKind::LoggedIn, "logged_in"},
    {EventKind::LoginFailed, "login_failed"},
    {EventKind::PppUp, "ppp_up"},
    {EventKind::PppDown, "ppp_down"},
    {EventKind::WanAddressChanged, "wan_address_changed"},
    {EventKind::Resync, "resync"},
    {EventKind::DynDnsAnswer, "dyndns_answer"},
    {EventKind::AlarmRaised, "alarm_raised"},
    {EventKind::AlarmCleared, "alarm_cleared"},
    {EventKind::CountersRestarted, "counters_restarted"},
    {EventKind::ClockChanged, "clock_changed"},
    {EventKind::LineTrained, "line_trained"},
}};

} // namespace

QString EventKindName(EventKind kind)
{
    for (const KindName &entry : kindNames)
        if (entry.kind == kind)
            return QLatin1String(entry.name);
    return {};
}

std::optional<EventKind> EventKindOfName(const QString &name)
{
    // The match is exact, including case.
    for (const KindName &entry : kindNames)
        if (name == QLatin1String(entry.name))
            return entry.kind;
    return std::nullopt;
}
