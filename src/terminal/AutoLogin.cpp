#include "AutoLogin.h"

namespace {

// The word starts before the chunk's last byte, so at least one byte follows it.
bool holdsFollowed(QByteArrayView chunk, QByteArrayView word)
{
    return chunk.size() > word.size() && chunk.first(chunk.size() - 1).indexOf(word) >= 0;
}

} // namespace

void TAutoLogin::Start()
{
    LoggedIn = false;
    AutoLogin = true;
}

TAutoLogin::Reply TAutoLogin::Scan(QByteArrayView chunk)
{
    if (!AutoLogin || chunk.size() <= 4)
        return Reply::None;
    if (holdsFollowed(chunk, "login"))
        return Reply::Login;
    if (!holdsFollowed(chunk, "assword"))
        return Reply::None;
    LoggedIn = true;
    AutoLogin = false;
    return Reply::Password;
}
