#pragma once

#include "LineMotion.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace modemsim {

// Faults the simulated modem can show; each is off by default.
struct Faults {
    std::size_t chunkSize = 0;    // send every answer in chunks of this many bytes (0: whole)
    int chunkDelayMs = 0;         // pause between two chunks
    int answerDelayMs = 0;        // pause before the answer to a password or shell command
    std::string noPromptAfter;    // this command's answer ends without the prompt
    int closeAfterCommands = -1;  // close the connection after this many shell commands
    std::string closeMidAnswer;   // this command's answer is cut off by closing the connection
    bool refuseLogin = false;     // the user name is answered with "Login failed"
    bool refusePassword = false;  // every password is answered by asking again
    bool noLoginPrompt = false;   // the login prompt never comes
    bool noBusyBox = false;       // the shell's banner lacks "BusyBox"
    int latePromptMs = -1;        // an extra prompt this long after every command's prompt
    int bannerPromptDelayMs = -1; // the first prompt this long after the shell's banner
    std::string afterPrompt;      // sent after every prompt (ash with line editing asks "ESC [ 6 n")
};

enum class PppState { Up, NoAddress, Missing };

// A telnet server on 127.0.0.1 that behaves like the AR7 modem's BusyBox shell.
class ModemSim {
public:
    explicit ModemSim(Faults faults = {});
    ~ModemSim();
    ModemSim(const ModemSim &) = delete;
    ModemSim &operator=(const ModemSim &) = delete;

    bool start(std::uint16_t port = 0); // 0: an ephemeral port
    void stop();
    std::uint16_t port() const;

    void setFaults(const Faults &faults);
    void setCredentials(const std::string &user, const std::string &password);
    void setPppState(PppState state);
    void setPreciseStats(bool precise); // line statistics in tenths of a dB (another firmware)
    // The moving line's statistics in the formats of this driver release (04.02: the files are
    // in /proc/tiatm/, with no bit allocation table; 07.x also print the per-tone files). The files
    // beside the statistics are those of the release's fixture line.
    void setDriver(Driver driver);
    // Every driver file exactly as the fixture line answers/ar7/<line>/ has it (empty: off),
    // in the folder of the driver release set.
    void setFixtureLine(const std::string &line);
    // Line statistics that move (counters grow, superframes count); a resync every so many
    // seconds (0: only on resyncLine) restarts them with other rates and margins.
    void setMovingLine(int resyncEverySeconds = 0);
    void resyncLine();
    int resyncCount() const;
    int dsRateKbps() const;           // of the moving line's present training; 0 without one
    void setPppDelayMs(int ms);       // how long a dial or drop takes to take effect
    void setPppDelayPolls(int polls); // or: at which "ifconfig ppp0" after it (0: use the time)
    void renewAddress();              // the session gets a new WAN address
    std::string wanAddress() const;   // the current session's address

    std::vector<std::string> receivedLines() const; // every line, login and password included
    std::string terminalType() const;               // announced by the last client
    int connectionCount() const;

    struct Impl; // shared with the connections

private:
    std::unique_ptr<Impl> d;
};

} // namespace modemsim
