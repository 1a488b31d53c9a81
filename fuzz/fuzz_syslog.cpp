// A syslog datagram turned into the shown line, in the full and in the short form.
#include "FuzzSupport.h"
#include "syslog/SyslogReceiver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size > std::size_t(TSyslogReceiver::DatagramBytes))
        return 0; // the receiver reads no more of one datagram
    const QString text = SyslogText(fuzz::Bytes(data, size));
    SyslogLine(text, fuzz::Moment(), false);
    SyslogLine(text, fuzz::Moment(), true);
    return 0;
}
