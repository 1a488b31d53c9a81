#pragma once

#include "Controller.h"

#include <QTextStream>

// The controller's view in a program without windows: the event log on standard output, one
// time-stamped line each, errors on standard error. Questions take their default answer. The
// modem's answers (every poll's) only when verbose: the program's own events are what a journal keeps.
class ConsoleView final : public ControllerView {
public:
    ConsoleView(QTextStream &out, QTextStream &err, bool verbose) : m_out(out), m_err(err), m_verbose(verbose) {}

    void ShowStatus(const StatusLook &) override {}
    void UpdateButtons(const ButtonStates &) override {}
    void AddLog(const QString &text) override;
    void AddLogLines(const QStringList &lines) override;
    void ShowStatusPage() override {}
    void SetWaitCursor(bool) override {}
    void ApplyViewSettings() override {}
    bool ExecSettingsDialog(bool firstStart) override;
    void ShowError(const QString &text) override;
    AlarmNotifier *Notifier() override { return nullptr; } // the event log has the line
    void ShowHealth(AlarmSeverity, const QString &) override {}
    void EventHappened(EventKind kind, const QString &text) override;

private:
    QTextStream &m_out;
    QTextStream &m_err;
    bool m_verbose;
};

// The monitor without windows: every core service of the controller, started at once and
// stopped by Stop (SIGTERM, SIGINT). It connects whatever AutoTelnet says; after a lost
// connection the controller's retry logs in again.
class HeadlessMonitor final {
public:
    HeadlessMonitor(QTextStream &out, QTextStream &err, bool verbose);
    // Loads the settings; an empty text when they let the monitor start, else what is wrong.
    static QString SettingsProblem();
    void Start();
    void Stop();
    TarmonController &Controller() { return m_controller; }

private:
    ConsoleView m_view;
    TarmonController m_controller;
    bool m_stopped = false;
};
