// StripEscapes and ParseIfconfig on a modem answer, StripPriority on a datagram's text.
#include "FuzzSupport.h"
#include "base/TextUtils.h"
#include "modem/IfconfigAnswer.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString answer = fuzz::Text(data, size);
    const QString stripped = StripEscapes(answer);
    if (stripped.size() > answer.size())
        __builtin_trap(); // stripping never adds
    const IfconfigAddresses addresses = ParseIfconfig(stripped);
    IsValidIP(addresses.address);
    IsValidIP(addresses.peer);
    QString priority = answer;
    StripPriority(priority);
    return 0;
}
