/*
 * Holds the constant table that ties each alarm rule to its severity, settings keys, dialog
 * controls and metric label. Readers walk it through AlarmRuleRows or pick one row through
 * AlarmRuleRowOf, which uses the enum value as the index. The order is checked at compile time.
 */
#include "AlarmSettings.h"

namespace {

using R = AlarmRule;
using S = AlarmSeverity;
using A = AlarmSettings;

// A rule without a threshold stops after its caption, which leaves figureKey null; that null is
// what alarmKeys in Settings.cpp tests. The row order also sets the order of the keys there.
constexpr std::array<AlarmRuleRow, AlarmRuleCount> rows{{
    {R::LowMargin, S::Warning, "LowMargin", &A::lowMargin, "low_margin", "CheckBoxAlarmLowMargin", "Низкий запас помех",
     "MarginDb", &A::marginDb, 100, "SpinAlarmMarginDb", "ниже, дБ"},
    {R::Resyncs, S::Warning, "Resyncs", &A::resyncs, "resyncs", "CheckBoxAlarmResyncs", "Частые ресинхронизации",
     "ResyncsPerHour", &A::resyncsPerHour, 1000, "SpinAlarmResyncsPerHour", "за час, не меньше"},
    {R::Errors, S::Warning, "Errors", &A::errors, "errors", "CheckBoxAlarmErrors", "Ошибки CRC в DS", "CrcPerMinute",
     &A::crcPerMinute, 1000000, "SpinAlarmCrcPerMinute", "в минуту, не меньше"},
    {R::PppDown, S::Fault, "PppDown", &A::pppDown, "ppp_down", "CheckBoxAlarmPppDown", "PPP не работает",
     "PppDownSeconds", &A::pppDownSeconds, 86400, "SpinAlarmPppDownSeconds", "дольше, с"},
    {R::ModemUnreachable, S::Fault, "ModemUnreachable", &A::modemUnreachable, "modem_unreachable",
     "CheckBoxAlarmUnreachable", "Модем недоступен", "UnreachableSeconds", &A::unreachableSeconds, 86400,
     "SpinAlarmUnreachableSeconds", "дольше, с"},
    {R::WanAddressChanged, S::None, "WanAddressChanged", &A::wanAddressChanged, "wan_address_changed",
     "CheckBoxAlarmWanAddress", "Смена WAN-адреса"},
    {R::DynDnsRefused, S::Warning, "DynDnsRefused", &A::dynDnsRefused, "dyndns_refused", "CheckBoxAlarmDynDns",
     "Отказ DynDNS"},
    {R::QuotaWarning, S::Warning, "Quota80", &A::quotaWarning, "quota_warning", "CheckBoxAlarmQuota80",
     "Трафик: 80 % квоты"},
    {R::QuotaExceeded, S::Fault, "Quota100", &A::quotaExceeded, "quota_exceeded", "CheckBoxAlarmQuota100",
     "Трафик: квота исчерпана"},
}};

// Catches a swapped row and also a forgotten last one: its empty row would hold rule 0 at index 8.
constexpr bool inRuleOrder(const std::array<AlarmRuleRow, AlarmRuleCount> &table)
{
    for (int r = 0; r < AlarmRuleCount; ++r)
        if (table[r].rule != AlarmRule(r))
            return false;
    return true;
}

static_assert(inRuleOrder(rows), "AlarmRuleRowOf indexes the rows by rule");

} // namespace

const std::array<AlarmRuleRow, AlarmRuleCount> &AlarmRuleRows()
{
    return rows;
}

const AlarmRuleRow &AlarmRuleRowOf(AlarmRule rule)
{
    // There is no range check: the argument has to be one of the enumerators.
    return AlarmRuleRows()[std::size_t(rule)];
}
