#pragma once

#include <array>

enum class AlarmRule {
    LowMargin,
    Resyncs,
    Errors,
    PppDown,
    ModemUnreachable,
    WanAddressChanged,
    DynDnsRefused,
    QuotaWarning,  // 80 % of the traffic quota used
    QuotaExceeded, // all of it
};
inline constexpr int AlarmRuleCount = 9;

// How bad a held alarm is: a fault cuts the connection, a warning only threatens it. A rule of
// severity None (a WAN address change) is told once and never held.
enum class AlarmSeverity { None, Warning, Fault };

// The [Alarms] section: the thresholds and switches of the rules, and whether they reach the
// desktop's notifications. The defaults are those of a new settings file.
struct AlarmSettings {
    int marginDb = 6;            // a DS or US margin below it is low; at MarginDb + 1 it has recovered
    int holdSamples = 2;         // consecutive samples that raise or clear a sample rule
    int resyncsPerHour = 3;      // resyncs within the last 60 minutes that raise
    int crcPerMinute = 10;       // DS CRC per minute of a sample interval that counts as bad
    int pppDownSeconds = 60;     // PPP down (or no interface) that long raises
    int unreachableSeconds = 60; // no connection with the modem that long raises
    bool lowMargin = true, resyncs = true, errors = true, pppDown = true, modemUnreachable = true,
         wanAddressChanged = true, dynDnsRefused = true, quotaWarning = true, quotaExceeded = true;
    bool notify = true;

    bool operator==(const AlarmSettings &) const = default;
};

// One row per rule, in the order of AlarmRule: the settings keys, the settings dialog's rows, the
// severities and the metric labels all read it.
struct AlarmRuleRow {
    AlarmRule rule;
    AlarmSeverity severity;
    const char *key;              // its switch in [Alarms]
    bool AlarmSettings::*enabled; // and the field it sets
    const char *metricLabel;      // tarmon_alarm_active{rule="..."}
    const char *checkBox;         // the dialog's switch (its component name) and built-in caption
    const char *caption;
    // Its threshold, where it has one: the key in [Alarms] and its field (at least 1, at most
    // figureMaximum), the dialog's spin box and the built-in caption beside it.
    const char *figureKey = nullptr;
    int AlarmSettings::*figure = nullptr;
    int figureMaximum = 0;
    const char *spinBox = nullptr, *figureCaption = nullptr;
};

const std::array<AlarmRuleRow, AlarmRuleCount> &AlarmRuleRows();
const AlarmRuleRow &AlarmRuleRowOf(AlarmRule rule);
