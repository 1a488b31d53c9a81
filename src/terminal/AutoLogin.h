#pragma once

#include <QByteArrayView>

// Answers the modem's login dialogue from the received chunks. A prompt counts only when at
// least one more byte of the same chunk follows it; a prompt split over two chunks is missed.
class TAutoLogin final {
public:
    enum class Reply { None, Login, Password };

    void Start(); // a new session: the dialogue is still to be answered
    Reply Scan(QByteArrayView chunk);

    bool AutoLogin = false; // the dialogue is still to be answered
    bool LoggedIn = false;  // the password has been sent
};
