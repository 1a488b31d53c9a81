#pragma once

#include <cstddef>
#include <iterator>

// The modem's own output of a few commands, with LF line ends.
namespace modemsim::answers {
extern const char *const avsar_bit_allocation_table;
extern const char *const avsar_modem_stats;
extern const char *const avsar_modem_stats_precise;
extern const char *const ifconfig_ppp0_missing;
extern const char *const ifconfig_ppp0_noaddr;
extern const char *const ifconfig_ppp0_up;
extern const char *const ipaccount_status;

// The driver files of the fixture lines (answers/ar7/<line>/<file>.txt).
struct Ar7File {
    const char *line, *file, *text;
};
extern const Ar7File ar7Files[];
extern const std::size_t ar7FileCount;
} // namespace modemsim::answers
