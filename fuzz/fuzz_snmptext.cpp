// The SNMP agent's value texts: uptime ticks and counters.
#include "FuzzSupport.h"
#include "snmp/SnmpQueries.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = fuzz::Text(data, size);
    FormatUptime(text);
    QString counter = text;
    if (IsCounterText(counter))
        ReadCounter(counter);
    FormatCounter(ReadCounter(text));
    return 0;
}
