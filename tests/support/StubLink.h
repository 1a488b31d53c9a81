#pragma once

// A logged-in modem for the features' tests: they script RunCommand and StrippedAnswer; the
// raw exchange and the session's suspension do nothing.
#include "modem/ModemLink.h"

class StubLink : public ModemLink {
public:
    bool loggedIn = true;

    bool LoggedIn() const override { return loggedIn; }
    QString Prompt() const override { return QStringLiteral("#"); }
    bool WorkerConnected() const override { return loggedIn; }
    void SendLine(const QString &) override {}
    int WaitForPrompt() override { return 0; }
    void CountLostConnection(const QString &) override {}
    bool SuspendSession() override { return false; }
    void ResumeSession() override {}
};
