#pragma once

// What the benchmarks need to watch a program from outside: the program as a child process,
// its memory, CPU time and context switches from /proc, a private X server, a free port, the
// settings file of a monitor's home folder, and the spread of a series of figures.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <vector>

using SteadyTime = std::chrono::steady_clock::time_point;

// A program whose output is discarded (or standard output kept to read); terminated with the
// object, killed if it lingers.
class ChildProcess final {
public:
    enum class Output { Discarded, StandardOutputKept };
    ChildProcess(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                 Output output = Output::Discarded);
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    bool isRunning() const { return m_process.state() == QProcess::Running; }
    qint64 pid() const { return m_process.processId(); }
    SteadyTime startTime() const { return m_startTime; } // just before fork and exec
    QString readLine(int timeoutMs);                     // of the kept standard output; empty on timeout

private:
    QProcess m_process;
    SteadyTime m_startTime = std::chrono::steady_clock::now();
};

// Xvfb on a display number of its own choosing, 1280x1024x24, no TCP; stopped with the object.
class XvfbServer final {
public:
    XvfbServer();
    QString display() const { return m_display; } // ":N"; empty when the server did not start
    // The system's environment with this display, the xcb platform and no Wayland.
    QProcessEnvironment environment() const;

private:
    ChildProcess m_server;
    QString m_display;
};

// Figures of /proc/<pid>; -1 when the process is gone.
long residentKiB(qint64 pid);  // VmRSS
double cpuSeconds(qint64 pid); // user and system time of all its threads
// Context switches (voluntary and involuntary) per second over the next window, of the threads
// alive at its end: a thread that ends meanwhile takes its count with it, so none is subtracted.
double wakeupsPerSecond(qint64 pid, std::chrono::milliseconds window);
double millisecondsBetween(SteadyTime from, SteadyTime to);

// Each counter's growth per second over the next window, read side by side.
std::vector<double> ratesOver(std::chrono::milliseconds window, const std::vector<std::function<double()>> &counters);

// <home>/tarmon.INI as a fresh install writes it, aimed at the modem simulator's account on
// 127.0.0.1:<port>; adjust changes Config before it is saved.
void writeMonitorSettings(const QString &home, int port, const std::function<void()> &adjust);

struct Spread {
    double min = 0, median = 0, max = 0;
};
Spread spreadOf(std::vector<double> values); // all zero when empty
