/*
 * Starts programs as child processes and measures them from outside through /proc. A child is
 * configured, started and timed in its constructor and stopped in its destructor; the X server
 * wrapper builds on that and reads its display number from the child's kept output. The /proc
 * readers share two small parsers, and the rate functions read counters twice around a sleep and
 * divide by the time that really passed. Settings preparation works through the process-wide
 * Config.
 */
#include "ProcessProbe.h"

#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <map>
#include <thread>
#include <unistd.h>

ChildProcess::ChildProcess(const QString &program, const QStringList &arguments, const QProcessEnvironment &environment,
                           Output output)
{
    // QProcess applies the environment and redirections when it starts the program, so they have
    // to be set before start().
    m_process.setProcessEnvironment(environment);
    m_process.setStandardErrorFile(QProcess::nullDevice());
    if (output == Output::Discarded)
        m_process.setStandardOutputFile(QProcess::nullDevice());
    m_startTime = std::chrono::steady_clock::now();
    m_process.start(program, arguments);
    m_process.waitForStarted(5000);
}

ChildProcess::~ChildProcess()
{
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    // The wait is what gives terminate() time to work; kill() follows only after 5 s, and the last
    // wait reaps the killed child.
    if (!m_process.waitForFinished(5000))
        m_process.kill();
    m_process.waitForFinished(3000);
}

QString ChildProcess::readLine(int timeoutMs)
{
    // A line already buffered is returned at once; waiting for new data here could use up the
    // whole timeout although the answer has arrived.
    if (!m_process.canReadLine())
        m_process.waitForReadyRead(timeoutMs);
    return QString::fromLocal8Bit(m_process.readLine()).trimmed();
}

XvfbServer::XvfbServer()
    : m_server(QStringLiteral("Xvfb"),
               {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                QStringLiteral("-noreset")},
               QProcessEnvironment::systemEnvironment(), ChildProcess::Output::StandardOutputKept)
{
    // Xvfb writes the number it chose to descriptor 1, its standard output, once it is ready. An
    // empty line after the timeout fails the conversion and leaves m_display empty.
    bool isNumber = false;
    const int number = m_server.readLine(10000).toInt(&isNumber);
    if (isNumber)
        m_display = QStringLiteral(":%1").arg(number);
}

QProcessEnvironment XvfbServer::environment() const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    environment.insert(QStringLiteral("DISPLAY"), m_display);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    return environment;
}

namespace {

QByteArray procFile(qint64 pid, const QString &name)
{
    QFile file(QStringLiteral("/proc/%1/%2").arg(pid).arg(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The number after "key:" in a status file; -1 without the key.
long long statusField(const QByteArray &status, const QByteArray &key)
{
    // The colon keeps a longer key with the same beginning from matching. "VmRSS:   5120 kB"
    // becomes "5120 kB" after trimming, and its first word gives 5120.
    for (const QByteArray &line : status.split('\n'))
        if (line.startsWith(key + ':'))
            return line.mid(key.size() + 1).trimmed().split(' ').first().toLongLong();
    return -1;
}

} // namespace

long residentKiB(qint64 pid)
{
    return long(statusField(procFile(pid, QStringLiteral("status")), "VmRSS"));
}

double cpuSeconds(qint64 pid)
{
    // The fields after the command name, which may hold spaces, start with the state (field 3);
    // utime and stime are fields 14 and 15.
    const QByteArray stat = procFile(pid, QStringLiteral("stat"));
    // The last parenthesis is taken because the command name may contain some itself. An empty
    // file, as from a process that is gone, has none and gives -1.
    const qsizetype end = stat.lastIndexOf(')');
    if (end < 0)
        return -1;
    // Skipping ") " puts field 3 at index 0, so field n is at index n - 3: 14 and 15 are at 11 and
    // 12.
    const QList<QByteArray> fields = stat.mid(end + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return double(fields[11].toLongLong() + fields[12].toLongLong()) / double(::sysconf(_SC_CLK_TCK));
}

std::map<QString, long long> threadSwitches(qint64 pid)
{
    std::map<QString, long long> switches;
    for (const QString &thread :
         QDir(QStringLiteral("/proc/%1/task").arg(pid)).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QByteArray status = procFile(pid, QStringLiteral("task/%1/status").arg(thread));
        // A thread can end between the listing and this read; the clamp makes its missing fields
        // count 0 instead of -1 each.
        switches[thread] = std::max(0LL, statusField(status, "voluntary_ctxt_switches")) +
                           std::max(0LL, statusField(status, "nonvoluntary_ctxt_switches"));
    }
    return switches;
}

double wakeupsPerSecond(qint64 pid, std::chrono::milliseconds window)
{
    const std::map<QString, long long> before = threadSwitches(pid);
    const SteadyTime start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(window);
    const std::map<QString, long long> after = threadSwitches(pid);
    long long switches = 0;
    // A thread started within the window counts from zero. With 100 before and 130 after, plus a
    // new thread at 5, the sum is 35, or 70 per second over 500 ms.
    for (const auto &[thread, count] : after) {
        const auto earlier = before.find(thread);
        switches += count - (earlier == before.end() ? 0 : earlier->second);
    }
    return double(switches) * 1000 / millisecondsBetween(start, std::chrono::steady_clock::now());
}

double millisecondsBetween(SteadyTime from, SteadyTime to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::vector<double> ratesOver(std::chrono::milliseconds window, const std::vector<std::function<double()>> &counters)
{
    std::vector<double> before;
    for (const auto &counter : counters)
        before.push_back(counter());
    const SteadyTime start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(window);
    // The sleep may overrun, so the measured time is the divisor, not the window.
    const double seconds = millisecondsBetween(start, std::chrono::steady_clock::now()) / 1000;
    std::vector<double> rates;
    for (size_t i = 0; i < counters.size(); ++i)
        rates.push_back((counters[i]() - before[i]) / seconds);
    return rates;
}

void writeMonitorSettings(const QString &home, int port, const std::function<void()> &adjust)
{
    // The path must be set before loading and saving, and adjust runs last so that it can override
    // the values set here.
    SetConfigPath(QDir(home).filePath(QStringLiteral("tarmon.INI")));
    LoadConfig(); // no file yet: the defaults of a fresh install
    Config.IP = QStringLiteral("127.0.0.1");
    Config.Port = port;
    Config.Pass = QStringLiteral("admin");
    adjust();
    SaveConfig();
}

Spread spreadOf(std::vector<double> values)
{
    if (values.empty())
        return {};
    std::sort(values.begin(), values.end());
    // For 1, 2, 3, 4 middle is 2 and the median (2 + 3) / 2 = 2.5; for 1, 5, 9 it is values[1] =
    // 5.
    const size_t middle = values.size() / 2;
    const double median = values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
    return {values.front(), median, values.back()};
}
