// The terminal's auto-login scan over a received stream cut into chunks at each zero byte.
#include "FuzzSupport.h"
#include "terminal/AutoLogin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    TAutoLogin login;
    login.Start();
    int passwords = 0;
    for (const QByteArray &chunk : fuzz::Bytes(data, size).split('\0'))
        if (login.Scan(chunk) == TAutoLogin::Reply::Password)
            ++passwords;
    if (passwords > 1 || login.LoggedIn != (passwords == 1))
        __builtin_trap(); // the password goes out once per session
    return 0;
}
