#pragma once

// The main window as the modem session sees it: keeps what tests look at, ignores the rest.
#include "modem/ModemSession.h"

#include <QStringList>

class RecordingHost final : public SessionHost {
public:
    QStringList logs;    // event log lines
    int statusShown = 0; // ShowStatus calls
    bool timerEnabled = false;

    void ShowStatus(const StatusLook &) override { ++statusShown; }
    void UpdateButtons(const ButtonStates &) override {}
    void AddLog(const QString &text) override { logs << text; }
    void AddLogLines(const QStringList &lines) override { logs << lines; }
    void ModemSettingsMissing() override {}
    void ShowStatusPage() override {}
    void SetWaitCursor(bool) override {}
    bool RefreshTimerEnabled() const override { return timerEnabled; }
    void SetRefreshTimerEnabled(bool enabled) override { timerEnabled = enabled; }
    void SetRefreshInterval(int) override {}
};
