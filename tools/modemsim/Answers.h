#pragma once

// The modem's own output of a few commands, with LF line ends.
namespace modemsim::answers {
extern const char *const avsar_bit_allocation_table;
extern const char *const avsar_modem_stats;
extern const char *const avsar_modem_stats_precise;
extern const char *const ifconfig_ppp0_missing;
extern const char *const ifconfig_ppp0_noaddr;
extern const char *const ifconfig_ppp0_up;
extern const char *const ipaccount_status;
// Per tone, 256 of them, as driver 07.01 prints them on a G.dmt line.
extern const char *const avsar_SNRpsds;
extern const char *const avsar_QLNpsds;
} // namespace modemsim::answers
