// The IP-accounting table read from a modem answer, and every grid cell of it.
#include "FuzzSupport.h"
#include "base/TextUtils.h"
#include "ipacc/IpAccounts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static bool quiet = (fuzz::Quiet(), true);
    (void)quiet;
    const fuzz::Parts parts = fuzz::Split(fuzz::Bytes(data, size)); // the prompt, then the answer
    TIpAccounts accounts;
    accounts.ReadAnswer(StripEscapes(FromAnsi(parts.body)), FromAnsi(parts.head));
    for (int row = 0; row <= accounts.Count() + 1; ++row)
        for (int column = 0; column < 4; ++column)
            AcGridCell(accounts, column, row);
    return 0;
}
