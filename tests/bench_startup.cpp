// Start-up of the desktop program next to a bare Qt program of the same shape (main window, eight
// tabs, tray icon, same build settings), in rounds; in each round both run, one after the other
// (the order alternates), each alone on the benchmark's own Xvfb without a window manager.
// Measured for each: the time from exec to the first painted frame (the first DAMAGE event on a
// top-level window it created), its resident memory after the settle time, and its wake-ups per
// second (context switches of all its threads) over the second half of the settle time. The
// monitor runs with the telnet start, SNMP and syslog off; last, one more run of it polling the
// modem simulator's status (telnet start on) gives its wake-ups while connected.
//
// bench_startup [--rounds N] [--settle SECONDS] [--tarmon PATH] [--bare PATH]
#include "settings/Settings.h"
#include "support/ProcessProbe.h"
#include "support/SimProcess.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <optional>
#include <poll.h>
#include <thread>
#include <xcb/damage.h>
#include <xcb/xcb.h>

using namespace std::chrono_literals;

namespace {

// Catches the first frame a new top-level window shows: every window created on the root gets a
// DAMAGE object before it is mapped, and its first damage is the first frame drawn into it.
class FirstFrameWatch final {
public:
    explicit FirstFrameWatch(const QString &display)
        : m_connection(xcb_connect(display.toLocal8Bit().constData(), &m_screen))
    {
        if (xcb_connection_has_error(m_connection))
            return;
        const xcb_query_extension_reply_t *damage = xcb_get_extension_data(m_connection, &xcb_damage_id);
        if (!damage || !damage->present)
            return;
        // The extension answers other requests only after the version is agreed.
        std::free(xcb_damage_query_version_reply(m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr));
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
        for (int n = 0; n < m_screen; ++n)
            xcb_screen_next(&screens);
        const uint32_t events = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, screens.data->root, XCB_CW_EVENT_MASK, &events);
        xcb_flush(m_connection);
        m_damageNotify = uint8_t(damage->first_event + XCB_DAMAGE_NOTIFY);
    }
    ~FirstFrameWatch() { xcb_disconnect(m_connection); }
    FirstFrameWatch(const FirstFrameWatch &) = delete;
    FirstFrameWatch &operator=(const FirstFrameWatch &) = delete;

    bool isReady() const { return m_damageNotify != 0; }

    // Forgets the windows of earlier programs and what they left in the queue.
    void forget()
    {
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection))
            std::free(event);
        m_tracked.clear();
    }

    // When the first frame came, or nothing within the timeout.
    std::optional<SteadyTime> waitForFirstFrame(std::chrono::milliseconds timeout)
    {
        const SteadyTime deadline = std::chrono::steady_clock::now() + timeout;
        pollfd connection{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        while (!xcb_connection_has_error(m_connection)) {
            const SteadyTime now = std::chrono::steady_clock::now();
            while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
                const bool painted = handle(*event);
                std::free(event);
                if (painted)
                    return now;
            }
            if (now >= deadline)
                break;
            ::poll(&connection, 1, int(std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count()));
        }
        return std::nullopt;
    }

private:
    // Whether the event is the first damage of a tracked window; tracks windows as they come.
    bool handle(const xcb_generic_event_t &event)
    {
        const uint8_t type = event.response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const xcb_damage_damage_t damage = xcb_generate_id(m_connection);
            xcb_damage_create(m_connection, damage, reinterpret_cast<const xcb_create_notify_event_t &>(event).window,
                              XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
            xcb_flush(m_connection);
            m_tracked.push_back(damage);
            return false;
        }
        if (type != m_damageNotify)
            return false;
        const xcb_damage_damage_t damage = reinterpret_cast<const xcb_damage_notify_event_t &>(event).damage;
        return std::find(m_tracked.begin(), m_tracked.end(), damage) != m_tracked.end();
    }

    int m_screen = 0;
    xcb_connection_t *m_connection = nullptr;
    uint8_t m_damageNotify = 0;
    std::vector<xcb_damage_damage_t> m_tracked;
};

struct Program {
    const char *name;
    QString path;
    QStringList arguments;
};

struct Launch {
    double firstFrameMs = -1;
    long residentKiB = -1;
    double wakeupsPerSecond = -1;
};

// Starts the program, waits for its first frame and the settle time, and stops it.
Launch measure(FirstFrameWatch &watch, const XvfbServer &x, const Program &program, std::chrono::seconds settle)
{
    watch.forget();
    const ChildProcess child(program.path, program.arguments, x.environment());
    const std::optional<SteadyTime> frame = watch.waitForFirstFrame(30s);
    if (!frame) {
        std::printf("%s: no frame within 30 s\n", program.name);
        return {};
    }
    Launch launch;
    launch.firstFrameMs = millisecondsBetween(child.startTime(), *frame);
    std::this_thread::sleep_for(settle / 2);
    const qint64 pid = child.pid();
    launch.wakeupsPerSecond = wakeupsPerSecond(pid, settle - settle / 2);
    launch.residentKiB = residentKiB(pid);
    if (!child.isRunning())
        std::printf("%s ended before the settle time was over\n", program.name);
    return launch;
}

double ratio(double a, double b)
{
    return b > 0 ? a / b : 0;
}

double megabytes(long kib)
{
    return double(kib) / 1024;
}

void printSpread(const char *what, const std::vector<double> &ratios, double goal)
{
    const Spread spread = spreadOf(ratios);
    std::printf("%s ratio min %.2f, median %.2f, max %.2f (goal <= %.1f)\n", what, spread.min, spread.median,
                spread.max, goal);
}

void printRound(int round, const Launch &tarmon, const Launch &bare)
{
    std::printf("round %d: first frame tarmon %.0f ms, bare %.0f ms, ratio %.2f; RSS tarmon %.1f MB, bare %.1f MB, "
                "ratio %.2f; wake-ups/s tarmon %.2f, bare %.2f\n",
                round, tarmon.firstFrameMs, bare.firstFrameMs, ratio(tarmon.firstFrameMs, bare.firstFrameMs),
                megabytes(tarmon.residentKiB), megabytes(bare.residentKiB),
                ratio(double(tarmon.residentKiB), double(bare.residentKiB)), tarmon.wakeupsPerSecond,
                bare.wakeupsPerSecond);
}

// The monitor, started with the telnet start on, polling the simulator's status.
void measureConnected(FirstFrameWatch &watch, const XvfbServer &x, const QString &tarmonPath,
                      std::chrono::seconds settle)
{
    const SimProcess sim(QStringLiteral(MODEMSIM_EXE));
    if (sim.port() == 0) {
        std::puts("the modem simulator did not start");
        return;
    }
    const QTemporaryDir home;
    writeMonitorSettings(home.path(), sim.port(), [] { Config.AutoTelnet = true; });
    // The second half, where the wake-ups are counted, holds a whole poll period at least.
    const std::chrono::seconds time = std::max(settle, std::chrono::seconds(2 * Config.QueryTime));
    const Launch connected = measure(watch, x, {"tarmon", tarmonPath, {QStringLiteral("--home"), home.path()}}, time);
    std::printf("connected to the simulator (status poll every %d s, counted over %lld s): wake-ups/s tarmon %.2f, "
                "RSS %.1f MB\n",
                Config.QueryTime, static_cast<long long>((time - time / 2).count()), connected.wakeupsPerSecond,
                megabytes(connected.residentKiB));
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it comes, also through a pipe
    QCommandLineParser parser;
    const QCommandLineOption roundsOption(QStringLiteral("rounds"), QStringLiteral("Rounds (5)."), QStringLiteral("n"),
                                          QStringLiteral("5"));
    const QCommandLineOption settleOption(QStringLiteral("settle"), QStringLiteral("Seconds before RSS is read (60)."),
                                          QStringLiteral("seconds"), QStringLiteral("60"));
    const QCommandLineOption tarmonOption(QStringLiteral("tarmon"), QStringLiteral("The monitor."),
                                          QStringLiteral("path"), QStringLiteral(TARMON_EXE));
    const QCommandLineOption bareOption(QStringLiteral("bare"), QStringLiteral("The bare program."),
                                        QStringLiteral("path"), QStringLiteral(BARE_WINDOW_EXE));
    parser.addOptions({roundsOption, settleOption, tarmonOption, bareOption});
    parser.addHelpOption();
    parser.process(app);
    const int rounds = std::clamp(parser.value(roundsOption).toInt(), 1, 100);
    const std::chrono::seconds settle(std::clamp(parser.value(settleOption).toInt(), 2, 3600));

    const XvfbServer x;
    if (x.display().isEmpty()) {
        std::puts("Xvfb did not start");
        return 1;
    }
    FirstFrameWatch watch(x.display());
    if (!watch.isReady()) {
        std::puts("no DAMAGE extension on the X server");
        return 1;
    }
    const QTemporaryDir home;
    writeMonitorSettings(home.path(), 23, [] {
        Config.AutoTelnet = false;
        Config.SNMPEnabled = false;
        Config.SyslogDON = false;
        Config.MinimizeOnStart = false;
    });
    const Program tarmon{"tarmon", parser.value(tarmonOption), {QStringLiteral("--home"), home.path()}};
    const Program bare{"bare", parser.value(bareOption), {}};
    std::printf("Xvfb %s, no window manager; one program at a time; settle %lld s\n", qPrintable(x.display()),
                static_cast<long long>(settle.count()));
    // The first start of each fills the caches and the monitor's folder; not counted.
    std::printf("warm-up: tarmon %.0f ms, bare %.0f ms (not counted)\n", measure(watch, x, tarmon, 1s).firstFrameMs,
                measure(watch, x, bare, 1s).firstFrameMs);

    std::vector<double> frameRatios, memoryRatios, wakeups, bareWakeups;
    for (int round = 1; round <= rounds; ++round) {
        const bool tarmonFirst = round % 2 == 1;
        const Launch first = measure(watch, x, tarmonFirst ? tarmon : bare, settle);
        const Launch second = measure(watch, x, tarmonFirst ? bare : tarmon, settle);
        const Launch &t = tarmonFirst ? first : second;
        const Launch &b = tarmonFirst ? second : first;
        printRound(round, t, b);
        if (t.firstFrameMs < 0 || b.firstFrameMs < 0)
            continue;
        frameRatios.push_back(ratio(t.firstFrameMs, b.firstFrameMs));
        memoryRatios.push_back(ratio(double(t.residentKiB), double(b.residentKiB)));
        wakeups.push_back(t.wakeupsPerSecond);
        bareWakeups.push_back(b.wakeupsPerSecond);
    }
    printSpread("first frame", frameRatios, 1.2);
    printSpread("RSS", memoryRatios, 1.3);
    const auto mean = [](const std::vector<double> &v) {
        return std::accumulate(v.begin(), v.end(), 0.0) / double(v.size());
    };
    std::printf("idle wake-ups per second, SNMP off, mean of the rounds: tarmon %.2f (goal <= 1), bare %.2f\n",
                mean(wakeups), mean(bareWakeups));
    measureConnected(watch, x, parser.value(tarmonOption), settle);
    return 0;
}
