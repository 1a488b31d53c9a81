// modemsim --port N [--user U] [--password P] [--ppp up|noaddr|missing] [--ppp-delay MS]
//          [--chunk N] [--chunk-delay MS] [--answer-delay MS] [--late-prompt MS]
//          [--no-prompt-after CMD] [--close-after N] [--close-mid CMD]
//          [--refuse-login] [--refuse-password] [--no-login-prompt] [--no-busybox]
//          [--banner-prompt-delay MS] [--precise-stats] [--moving-line] [--resync-every S]
//          [--driver 0402|0701|0704|0705|0705p] [--line NAME]
// With --moving-line the line statistics move like a real line's; SIGUSR1 makes the line resync.
// --driver prints them in that DSL driver release's formats (0705p: tenths of a dB).
// --line serves the driver files of answers/ar7/NAME/ as they are (adsl1_interleaved_0701, ...).
#include "ModemSim.h"
#include <algorithm>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {
// The handlers do nothing but set these flags, and the loop in main acts on them, so the
// simulator's methods run in normal program flow and not inside a signal handler. volatile
// sig_atomic_t is the type a handler may portably write.
volatile std::sig_atomic_t stopRequested = 0;
volatile std::sig_atomic_t resyncRequested = 0;
void onSignal(int)
{
    stopRequested = 1;
}
void onResyncSignal(int)
{
    resyncRequested = 1;
}
} // namespace

// Reads all options first, then configures the simulator, starts it and waits for a signal. The
// exit status is 2 for a bad command line, 1 if the port can't be opened and 0 after SIGINT or
// SIGTERM. A repeated option overrides its earlier value.
int main(int argc, char *argv[])
{
    modemsim::Faults faults;
    int port = 2323, pppDelay = 3000;
    std::string user = "root", password = "admin", ppp = "up";
    bool preciseStats = false, movingLine = false;
    int resyncEvery = 0;
    modemsim::Driver driver = modemsim::Driver::Legacy;
    std::string fixtureLine;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Takes the argument after the current option and moves i onto it, so the loop doesn't
        // read it as an option: with "--port 2400" at i = 1 it returns argv[2], and the loop goes
        // on at 3. Each call consumes one argument, so a branch may call it only once. At the end
        // of the list it ends the program.
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "modemsim: %s needs a value\n", arg.c_str());
                std::exit(2);
            }
            return argv[++i];
        };
        if (arg == "--port")
            port = std::atoi(value().c_str());
        else if (arg == "--user")
            user = value();
        else if (arg == "--password")
            password = value();
        else if (arg == "--ppp")
            ppp = value();
        else if (arg == "--ppp-delay")
            pppDelay = std::atoi(value().c_str());
        else if (arg == "--chunk")
            faults.chunkSize = std::size_t(std::atoi(value().c_str()));
        else if (arg == "--chunk-delay")
            faults.chunkDelayMs = std::atoi(value().c_str());
        else if (arg == "--answer-delay")
            faults.answerDelayMs = std::atoi(value().c_str());
        else if (arg == "--late-prompt")
            faults.latePromptMs = std::atoi(value().c_str());
        else if (arg == "--banner-prompt-delay")
            faults.bannerPromptDelayMs = std::atoi(value().c_str());
        else if (arg == "--no-prompt-after")
            faults.noPromptAfter = value();
        else if (arg == "--close-after")
            faults.closeAfterCommands = std::atoi(value().c_str());
        else if (arg == "--close-mid")
            faults.closeMidAnswer = value();
        else if (arg == "--refuse-login")
            faults.refuseLogin = true;
        else if (arg == "--precise-stats")
            preciseStats = true;
        else if (arg == "--moving-line")
            movingLine = true;
        else if (arg == "--resync-every")
            resyncEvery = std::atoi(value().c_str());
        else if (arg == "--line")
            fixtureLine = value();
        else if (arg == "--driver") {
            const std::string release = value();
            // Names must match in full, so "0705" and "0705p" stay distinct. Legacy has no name
            // here; it applies when --driver is left out.
            const std::pair<const char *, modemsim::Driver> releases[] = {{"0402", modemsim::Driver::R0402},
                                                                          {"0701", modemsim::Driver::R0701},
                                                                          {"0704", modemsim::Driver::R0704},
                                                                          {"0705", modemsim::Driver::R0705},
                                                                          {"0705p", modemsim::Driver::R0705Precise}};
            const auto found = std::find_if(std::begin(releases), std::end(releases),
                                            [&release](const auto &entry) { return release == entry.first; });
            if (found == std::end(releases)) {
                std::fprintf(stderr, "modemsim: unknown driver release %s\n", release.c_str());
                return 2;
            }
            driver = found->second;
        } else if (arg == "--refuse-password")
            faults.refusePassword = true;
        else if (arg == "--no-login-prompt")
            faults.noLoginPrompt = true;
        else if (arg == "--no-busybox")
            faults.noBusyBox = true;
        else {
            std::fprintf(stderr, "modemsim: unknown option %s\n", arg.c_str());
            return 2;
        }
    }
    // Everything is set before start(), so even the first client meets the chosen behaviour.
    modemsim::ModemSim sim(faults);
    sim.setCredentials(user, password);
    sim.setPppDelayMs(pppDelay);
    sim.setPreciseStats(preciseStats);
    sim.setDriver(driver);
    sim.setFixtureLine(fixtureLine);
    // --resync-every counts only together with --moving-line; at 0 the line resyncs only on
    // SIGUSR1.
    if (movingLine)
        sim.setMovingLine(resyncEvery);
    // Any word other than "missing" and "noaddr" selects Up.
    sim.setPppState(ppp == "missing"  ? modemsim::PppState::Missing
                    : ppp == "noaddr" ? modemsim::PppState::NoAddress
                                      : modemsim::PppState::Up);
    // The range is checked on the int, before the cast: 70000 would otherwise wrap to port 4464.
    if (port < 0 || port > 65535 || !sim.start(std::uint16_t(port))) {
        std::fprintf(stderr, "modemsim: cannot listen on 127.0.0.1:%d\n", port);
        return 1;
    }
    // Asks the simulator for the port, because with --port 0 the system picks it.
    std::printf("modemsim listening on 127.0.0.1:%u\n", sim.port());
    // Output to a pipe or file is buffered, so without the flush a waiting script wouldn't see the
    // line while the simulator runs.
    std::fflush(stdout);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    // Without a handler, SIGUSR1 would end the process.
    std::signal(SIGUSR1, onResyncSignal);
    while (!stopRequested) {
        ::usleep(200000); // a signal cuts it short; a flag set just before it waits a moment
        if (resyncRequested) {
            // Cleared before the call, so a signal arriving during resyncLine() brings another
            // resync on the next pass. Several signals before one pass count as one.
            resyncRequested = 0;
            sim.resyncLine();
        }
    }
    sim.stop();
    return 0;
}
