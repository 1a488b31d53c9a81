/*
 * Plays a modem on a loopback telnet port, with one thread per client. start opens the socket and
 * runs acceptLoop, which gives a connection its Session; libtelnet hands the session plain bytes,
 * received joins them into lines, and line leads the client through login and password to shell.
 * There Impl::output works out the answer and the faults decide how it is sent. Clients and the
 * controlling thread share the state in Impl under one mutex, held while an answer is computed but
 * not while it is delayed or sent. stop wakes the threads through a pipe and joins them.
 */
#include "ModemSim.h"

#include "Answers.h"
#include "LineMotion.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <fcntl.h>
#include <libtelnet.h>
#include <list>
#include <mutex>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace modemsim {

namespace {

using Clock = std::chrono::steady_clock;

const char *const Banner = "\r\n\r\n\r\nBusyBox v0.61.pre (2005.11.22-07:33+0000) Built-in shell (msh)\r\n"
                           "Enter 'help' for a list of built-in commands.\r\n\r\n";
const char *const PlainBanner = "\r\n\r\n\r\nWelcome to the router\r\n\r\n";
const char *const Prompt = "# ";

// Text that already has CR LF must not go through here, or its CR would be doubled; the banner and
// the prompt are sent without it.
std::string withCrLf(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string replaceAll(std::string text, const std::string &from, const std::string &to)
{
    // The search goes on behind the inserted text, so a replacement that contains from is not
    // replaced again. from must not be empty.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// "echo "begin;X;end" | tool" gives X and tool.
bool cmCliRequest(const std::string &line, std::string &request, std::string &tool)
{
    const std::string head = "echo \"begin;";
    // The line echo "begin;account:status/ip;end" | cm_cli_tty gives account:status/ip and
    // cm_cli_tty; the 8 below is the length of this separator. On false both results are left as
    // they were.
    const std::size_t end = line.find(";end\" | ");
    if (line.rfind(head, 0) != 0 || end == std::string::npos)
        return false;
    request = line.substr(head.size(), end - head.size());
    tool = line.substr(end + 8);
    return true;
}

// This side offers ECHO and SGA, wants the terminal type from the client and declines the window
// size both ways. The -1 row ends the table for libtelnet.
const telnet_telopt_t serverOptions[] = {{TELNET_TELOPT_ECHO, TELNET_WILL, TELNET_DONT},
                                         {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DONT},
                                         {TELNET_TELOPT_TTYPE, TELNET_WONT, TELNET_DO},
                                         {TELNET_TELOPT_NAWS, TELNET_WONT, TELNET_DONT},
                                         {-1, 0, 0}};

} // namespace

struct ModemSim::Impl {
    mutable std::mutex lock; // guards everything below that clients share
    Faults faults;
    std::string user = "root", password = "admin";
    PppState ppp = PppState::Up;
    PppState pppTarget = PppState::Up;
    Clock::time_point pppChangeAt{};
    int pppDelayMs = 0;
    int pppDelayPolls = 0;
    int pollsUntilChange = 0;
    int sessionNumber = 0;
    std::vector<std::string> lines;
    std::string terminalType;
    int connections = 0;
    // Set by account:command/clear and never set back, so the zeroed status lasts as long as the
    // simulator.
    bool accountCleared = false;
    bool preciseStats = false;
    Driver driver = Driver::Legacy;
    std::optional<LineMotion> motion; // moving line statistics instead of the fixed answer
    std::string fixedLine;            // a fixture line's files, as they are, instead of both

    std::optional<std::string> driverFile(const std::string &path);
    std::string catDriverFiles(const std::string &command);

    int listenFd = -1;
    int wakePipe[2] = {-1, -1};
    std::uint16_t boundPort = 0;
    std::atomic<bool> stopping{false};
    std::thread acceptThread;
    std::list<std::thread> clientThreads;

    void acceptLoop();
    void serve(int fd);

    Faults currentFaults() const
    {
        std::lock_guard g(lock);
        return faults;
    }
    std::string address() const { return "93.180.12." + std::to_string(77 + sessionNumber); }
    PppState pppNow()
    {
        // A scheduled change takes effect only when the state is asked for. With pppDelayPolls at
        // 3, the first two queries still give the old state and the third the new one. A drop
        // followed by a dial before the drop has taken effect leaves state and address unchanged,
        // because the target equals the state again.
        const bool due = pppDelayPolls > 0 ? --pollsUntilChange <= 0 : Clock::now() >= pppChangeAt;
        if (ppp != pppTarget && due) {
            if (pppTarget == PppState::Up && ppp != PppState::Up)
                ++sessionNumber;
            ppp = pppTarget;
        }
        return ppp;
    }
    void schedulePpp(PppState target)
    {
        pppTarget = target;
        pppChangeAt = Clock::now() + std::chrono::milliseconds(pppDelayMs);
        pollsUntilChange = pppDelayPolls;
    }
    // Runs with lock held, as do the helpers it calls. The mutex is not recursive, so none of them
    // may lock it again, which rules out currentFaults here.
    std::string output(const std::string &command, bool &close, bool &prompt);
};

// One client connection: telnet protocol, login dialogue, shell.
class Session {
public:
    Session(ModemSim::Impl &sim, int fd) : m_sim(sim), m_fd(fd)
    {
        m_telnet = telnet_init(serverOptions, &Session::event, 0, this);
    }
    ~Session() { telnet_free(m_telnet); }

    void run()
    {
        // A client that accepts ECHO stops showing what is typed, so this side sends back the user
        // name and the commands but not the password.
        telnet_negotiate(m_telnet, TELNET_WILL, TELNET_TELOPT_ECHO);
        telnet_negotiate(m_telnet, TELNET_WILL, TELNET_TELOPT_SGA);
        telnet_negotiate(m_telnet, TELNET_DO, TELNET_TELOPT_TTYPE);
        if (!m_sim.currentFaults().noLoginPrompt)
            send("\r\nlogin: ");
        char buffer[4096];
        while (!m_closed && !m_sim.stopping) {
            pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_sim.wakePipe[0], POLLIN, 0}};
            int timeout = -1;
            if (m_latePromptAt) {
                const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*m_latePromptAt - Clock::now());
                // A time already past must become 0, since a negative timeout would make poll wait
                // without limit.
                timeout = int(std::max<long long>(0, left.count()));
            }
            if (::poll(fds, 2, timeout) < 0)
                break;
            if (fds[1].revents)
                break;
            // Comes before the socket is read, so a prompt that is due goes out ahead of the echo
            // of a new command.
            if (m_latePromptAt && Clock::now() >= *m_latePromptAt) {
                m_latePromptAt.reset();
                send(Prompt + m_sim.currentFaults().afterPrompt);
            }
            if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, 0);
                if (n <= 0)
                    break;
                telnet_recv(m_telnet, buffer, std::size_t(n));
            }
        }
    }

private:
    enum class Stage { Login, Password, Shell };

    static void event(telnet_t *, telnet_event_t *ev, void *user)
    {
        auto *self = static_cast<Session *>(user);
        switch (ev->type) {
        case TELNET_EV_DATA:
            self->received(ev->data.buffer, ev->data.size);
            break;
        case TELNET_EV_SEND:
            self->write(ev->data.buffer, ev->data.size);
            break;
        case TELNET_EV_WILL:
            if (ev->neg.telopt == TELNET_TELOPT_TTYPE)
                telnet_ttype_send(self->m_telnet);
            break;
        case TELNET_EV_TTYPE:
            if (ev->ttype.cmd == TELNET_TTYPE_IS) {
                std::lock_guard g(self->m_sim.lock);
                self->m_sim.terminalType = ev->ttype.name ? ev->ttype.name : "";
            }
            break;
        default:
            break;
        }
    }

    void write(const char *data, std::size_t size)
    {
        while (size > 0 && !m_closed) {
            // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished
            // client into an error here instead of a SIGPIPE, which by default ends the process.
            const ssize_t n = ::send(m_fd, data, size, MSG_NOSIGNAL);
            if (n <= 0) {
                m_closed = true;
                return;
            }
            data += n;
            size -= std::size_t(n);
        }
    }

    void send(const std::string &text) { telnet_send(m_telnet, text.data(), text.size()); }

    // An answer as the faults want it: whole, or in chunks with pauses.
    void sendAnswer(const std::string &text, const Faults &faults)
    {
        if (faults.chunkSize == 0) {
            send(text);
            return;
        }
        // Ten bytes with a chunkSize of 4 go out as 4, 4 and 2, with the pause before the second
        // and the third.
        for (std::size_t at = 0; at < text.size() && !m_closed; at += faults.chunkSize) {
            if (at > 0 && faults.chunkDelayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(faults.chunkDelayMs));
            send(text.substr(at, faults.chunkSize));
        }
    }

    // CR, CR LF, CR NUL and LF all end a line.
    void received(const char *data, std::size_t size)
    {
        for (std::size_t i = 0; i < size && !m_closed; ++i) {
            const char c = data[i];
            // m_afterCr outlives the call, so a CR LF split between two reads still ends one line
            // and adds no empty one.
            if (m_afterCr && (c == '\n' || c == '\0')) {
                m_afterCr = false;
                continue;
            }
            m_afterCr = c == '\r';
            if (c == '\r' || c == '\n') {
                line(m_line);
                m_line.clear();
            } else if (m_line.size() < 65536) {
                m_line += c;
            }
        }
    }

    void line(const std::string &text)
    {
        Faults faults;
        {
            // One copy of the faults serves the whole line, so a setFaults during an answer counts
            // from the next line on. The lock is let go before anything sleeps or is sent, so a
            // slow client does not block the others.
            std::lock_guard g(m_sim.lock);
            m_sim.lines.push_back(text);
            faults = m_sim.faults;
        }
        switch (m_stage) {
        case Stage::Login:
            send(text + "\r\n");
            if (faults.refuseLogin) {
                send("Login failed\r\n\r\nlogin: ");
            } else {
                m_user = text;
                send("Password: ");
                m_stage = Stage::Password;
            }
            break;
        case Stage::Password: {
            if (faults.answerDelayMs > 0)
                std::this_thread::sleep_for(std::chrono::milliseconds(faults.answerDelayMs));
            bool accepted;
            {
                std::lock_guard g(m_sim.lock);
                accepted = !faults.refusePassword && m_user == m_sim.user && text == m_sim.password;
            }
            if (!accepted) {
                // The stage and the user name stay as they are, so the client can try another
                // password but does not get back to the login prompt.
                send("\r\nLogin incorrect\r\nPassword: ");
                break;
            }
            const std::string banner = faults.noBusyBox ? PlainBanner : Banner;
            // At zero or more the banner goes out alone and run sends the prompt when the time is
            // up; a negative value sends the prompt right behind the banner.
            if (faults.bannerPromptDelayMs >= 0) {
                sendAnswer(banner, faults);
                m_latePromptAt = Clock::now() + std::chrono::milliseconds(faults.bannerPromptDelayMs);
            } else {
                sendAnswer(banner + Prompt + faults.afterPrompt, faults);
            }
            m_stage = Stage::Shell;
            break;
        }
        case Stage::Shell:
            shell(text, faults);
            break;
        }
    }

    void shell(const std::string &command, const Faults &faults)
    {
        // Empty lines count too, the login dialogue does not. With closeAfterCommands at 3 the
        // connection ends after the third answer, and 0 never matches.
        ++m_commands;
        if (faults.answerDelayMs > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(faults.answerDelayMs));
        bool close = false, prompt = true;
        std::string out;
        {
            std::lock_guard g(m_sim.lock);
            out = m_sim.output(command, close, prompt);
        }
        std::string answer = command + "\r\n" + withCrLf(out);
        // An empty closeMidAnswer means the fault is off; without the second test a bare Enter
        // would match it. The half that is sent includes the echoed command.
        if (command == faults.closeMidAnswer && !command.empty()) {
            sendAnswer(answer.substr(0, answer.size() / 2), faults);
            m_closed = true;
            return;
        }
        if (prompt && (faults.noPromptAfter.empty() || command != faults.noPromptAfter))
            answer += Prompt + faults.afterPrompt;
        sendAnswer(answer, faults);
        if (faults.latePromptMs >= 0)
            m_latePromptAt = Clock::now() + std::chrono::milliseconds(faults.latePromptMs);
        // Closing only sets the flag: run then leaves its loop and the client thread closes the
        // socket, after the answer has been sent.
        if (close || m_commands == faults.closeAfterCommands)
            m_closed = true;
    }

    ModemSim::Impl &m_sim;
    int m_fd;
    telnet_t *m_telnet = nullptr;
    Stage m_stage = Stage::Login;
    std::string m_line, m_user;
    bool m_afterCr = false;
    bool m_closed = false;
    int m_commands = 0;
    std::optional<Clock::time_point> m_latePromptAt;
};

// The accounting status after a clear: every address with zero bytes and seconds.
static std::string clearedAccounts()
{
    const std::string status = answers::ipaccount_status;
    // Keeps the heading line. Without a line break find gives npos, and npos + 1 wraps to 0, which
    // means no heading.
    std::size_t end = status.find('\n') + 1;
    std::string out = status.substr(0, end);
    while (end < status.size()) {
        const std::size_t next = status.find('\n', end);
        const std::string row = status.substr(end, next - end);
        const std::string address = row.substr(0, row.find_first_of(" \t"));
        std::string padded = address + std::string(address.size() < 16 ? 16 - address.size() : 1, ' ');
        out += padded + "0               0               0\n";
        end = next == std::string::npos ? status.size() : next + 1;
    }
    return out;
}

// The fixture line whose driver files a release prints beside the moving statistics.
const char *releaseLine(Driver driver)
{
    switch (driver) {
    case Driver::R0402:
        return "driver_0402";
    case Driver::R0701:
        return "adsl1_interleaved_0701";
    case Driver::R0704:
        return "negative_margin_0704";
    case Driver::R0705:
    case Driver::R0705Precise:
        return "adsl2plus_precise_0705";
    case Driver::Legacy:
        break;
    }
    return nullptr;
}

std::optional<std::string> fixtureFile(const char *line, const std::string &name)
{
    for (std::size_t i = 0; line && i < answers::ar7FileCount; ++i)
        if (name == answers::ar7Files[i].file && std::string(line) == answers::ar7Files[i].line)
            return std::string(answers::ar7Files[i].text);
    return std::nullopt;
}

// The driver's file at path; none where this modem's driver keeps no such file.
std::optional<std::string> ModemSim::Impl::driverFile(const std::string &path)
{
    const std::string folder = driver == Driver::R0402 ? "/proc/tiatm/" : "/proc/avalanche/";
    if (path.rfind(folder, 0) != 0)
        return std::nullopt;
    const std::string name = path.substr(folder.size());
    // A fixture line wins over the moving statistics, and those win over the fixed text. A file
    // the fixture line lacks is not looked for elsewhere.
    if (!fixedLine.empty())
        return fixtureFile(fixedLine.c_str(), name);
    if (name == "avsar_modem_stats") {
        if (motion)
            return motion->statistics(Clock::now());
        return std::string(preciseStats ? answers::avsar_modem_stats_precise : answers::avsar_modem_stats);
    }
    if (name == "avsar_bit_allocation_table" && driver == Driver::Legacy)
        return std::string(answers::avsar_bit_allocation_table);
    return fixtureFile(releaseLine(driver), name);
}

// "cat A" or "cat A 2>/dev/null || cat B": the first file that exists, as BusyBox ash runs it.
std::string ModemSim::Impl::catDriverFiles(const std::string &command)
{
    std::string rest = command, lastPath;
    while (!rest.empty()) {
        const std::size_t orAt = rest.find(" || ");
        // With "cat A 2>/dev/null || cat B" the first round tries A and leaves "cat B" in rest for
        // the second.
        std::string one = rest.substr(0, orAt);
        rest = orAt == std::string::npos ? std::string() : rest.substr(orAt + 4);
        const bool quiet = one.size() > 12 && one.compare(one.size() - 12, 12, " 2>/dev/null") == 0;
        if (quiet)
            one.resize(one.size() - 12);
        if (one.rfind("cat ", 0) != 0)
            return "sh: syntax error\n";
        lastPath = one.substr(4);
        if (const std::optional<std::string> text = driverFile(lastPath))
            return *text;
        if (!quiet && rest.empty())
            break;
    }
    return "cat: can't open '" + lastPath + "': No such file or directory\n";
}

std::string ModemSim::Impl::output(const std::string &command, bool &close, bool &prompt)
{
    using namespace answers;
    std::string request, tool;
    if (command.empty())
        return {};
    if (command == "ifconfig ppp0") {
        switch (pppNow()) {
        case PppState::Up:
            return replaceAll(ifconfig_ppp0_up, "93.180.12.77", address());
        case PppState::NoAddress:
            return ifconfig_ppp0_noaddr;
        case PppState::Missing:
            return ifconfig_ppp0_missing;
        }
    }
    if (command == "dev dial 1") {
        schedulePpp(PppState::Up);
        return {};
    }
    if (command == "poe drop poe0") {
        schedulePpp(PppState::Missing);
        return {};
    }
    // Has to be tried before the plain echo further down, which would print the request back. A
    // modulation setting is accepted without effect; a request not known here gets the same answer
    // as an unknown tool.
    if (cmCliRequest(command, request, tool)) {
        if (tool == "cm_cli" && request == "connection0:pppoe:command/start")
            schedulePpp(PppState::Up);
        else if (tool == "cm_cli" && request == "connection0:pppoe:command/stop")
            schedulePpp(PppState::Missing);
        else if (tool == "cm_cli" && request == "account:command/clear")
            accountCleared = true;
        else if (tool == "cm_cli_tty" && request == "account:status/ip")
            return accountCleared ? clearedAccounts() : std::string(ipaccount_status);
        else if (tool != "cm_cli" || request.rfind("sar:settings/modulation=", 0) != 0)
            return "sh: " + tool + ": not found\n";
        return {};
    }
    if (command.rfind("cat /proc/", 0) == 0) {
        std::string out; // "A; B": each one's output in turn
        std::size_t from = 0;
        // The loop runs the parts that end in "; " and the return adds the last one. Only the
        // first part is known to start with cat /proc/; catDriverFiles answers a later one of
        // another form with an error text.
        for (std::size_t at; (at = command.find("; ", from)) != std::string::npos; from = at + 2)
            out += catDriverFiles(command.substr(from, at - from));
        return out + catDriverFiles(command.substr(from));
    }
    if (command.rfind("echo", 0) == 0 && (command.size() == 4 || command[4] == ' '))
        return command.size() > 5 ? command.substr(5) + "\n" : "\n";
    if (command == "uptime")
        return " 00:12:34 up 1 day,  2:03, load average: 0.00, 0.00, 0.00\n";
    if (command == "ps")
        return "  PID  Uid     VmSize Stat Command\n    1 root        284 S   init\n"
               "  120 root        312 S   /usr/sbin/telnetd\n  412 root        540 S   pppd\n";
    if (command == "exit") {
        close = true;
        prompt = false;
        return {};
    }
    // Only this connection ends: the settings and the PPP state stay, and new clients are accepted
    // as before.
    if (command == "reboot") {
        close = true;
        prompt = false;
        return "\n\nThe system is going down NOW !!\n";
    }
    const std::string word = command.substr(0, command.find(' '));
    return "sh: " + word + ": not found\n";
}

void ModemSim::Impl::acceptLoop()
{
    while (!stopping) {
        pollfd fds[2] = {{listenFd, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 || fds[1].revents)
            return;
        const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        // Without TCP_NODELAY the kernel may hold back small writes and join them, so the chunks
        // of a fault could reach the client merged.
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        {
            std::lock_guard g(lock);
            ++connections;
        }
        // The thread owns fd and closes it once the Session is gone. Finished threads stay in the
        // list until stop joins them. Only this loop adds to the list, so it does so without the
        // lock.
        clientThreads.emplace_back([this, fd] {
            Session(*this, fd).run();
            ::close(fd);
        });
    }
}

ModemSim::ModemSim(Faults faults) : d(std::make_unique<Impl>())
{
    d->faults = std::move(faults);
}

ModemSim::~ModemSim()
{
    stop();
}

bool ModemSim::start(std::uint16_t port)
{
    // When a later step fails, the descriptors opened so far stay in Impl, and stop closes them.
    if (::pipe2(d->wakePipe, O_CLOEXEC) != 0)
        return false;
    d->listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    ::setsockopt(d->listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(d->listenFd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 || ::listen(d->listenFd, 8) != 0)
        return false;
    // With port 0 the system picks a free port, and reading the address back tells which one it
    // was.
    socklen_t len = sizeof addr;
    ::getsockname(d->listenFd, reinterpret_cast<sockaddr *>(&addr), &len);
    d->boundPort = ntohs(addr.sin_port);
    d->acceptThread = std::thread([this] { d->acceptLoop(); });
    return true;
}

void ModemSim::stop()
{
    // A second call returns at once, such as the destructor's after an explicit stop.
    if (d->stopping.exchange(true))
        return;
    // The byte is never read, so the pipe stays readable and wakes the accept thread and the
    // client threads alike.
    if (d->wakePipe[1] >= 0)
        (void)!::write(d->wakePipe[1], "x", 1);
    // The accept thread is joined first because it adds to clientThreads; after that the list
    // holds still for the loop below. The descriptors are closed last, since the threads may poll
    // them until they end.
    if (d->acceptThread.joinable())
        d->acceptThread.join();
    for (std::thread &t : d->clientThreads)
        t.join();
    for (int fd : {d->listenFd, d->wakePipe[0], d->wakePipe[1]})
        if (fd >= 0)
            ::close(fd);
}

std::uint16_t ModemSim::port() const
{
    return d->boundPort;
}

void ModemSim::setFaults(const Faults &faults)
{
    std::lock_guard g(d->lock);
    d->faults = faults;
}

void ModemSim::setCredentials(const std::string &user, const std::string &password)
{
    std::lock_guard g(d->lock);
    d->user = user;
    d->password = password;
}

void ModemSim::setPreciseStats(bool precise)
{
    std::lock_guard g(d->lock);
    d->preciseStats = precise;
}

void ModemSim::setDriver(Driver driver)
{
    std::lock_guard g(d->lock);
    d->driver = driver;
    // The moving line starts afresh, with no resyncs counted and none on a timer, so an interval
    // has to be set with setMovingLine after the driver.
    if (d->motion)
        d->motion.emplace(Clock::now(), driver);
}

void ModemSim::setFixtureLine(const std::string &line)
{
    std::lock_guard g(d->lock);
    d->fixedLine = line;
}

void ModemSim::setMovingLine(int resyncEverySeconds)
{
    std::lock_guard g(d->lock);
    d->motion.emplace(Clock::now(), d->driver);
    d->motion->setResyncEverySeconds(resyncEverySeconds);
}

void ModemSim::resyncLine()
{
    std::lock_guard g(d->lock);
    if (d->motion)
        d->motion->resync(Clock::now());
}

int ModemSim::resyncCount() const
{
    std::lock_guard g(d->lock);
    return d->motion ? d->motion->resyncCount() : 0;
}

int ModemSim::dsRateKbps() const
{
    std::lock_guard g(d->lock);
    return d->motion ? d->motion->dsRateKbps() : 0;
}

void ModemSim::setPppState(PppState state)
{
    std::lock_guard g(d->lock);
    // Setting the target as well cancels a change that is still waiting. The address stays the
    // same.
    d->ppp = d->pppTarget = state;
}

void ModemSim::setPppDelayMs(int ms)
{
    std::lock_guard g(d->lock);
    d->pppDelayMs = ms;
}

void ModemSim::setPppDelayPolls(int polls)
{
    std::lock_guard g(d->lock);
    d->pppDelayPolls = polls;
}

void ModemSim::renewAddress()
{
    std::lock_guard g(d->lock);
    ++d->sessionNumber;
}

std::string ModemSim::wanAddress() const
{
    std::lock_guard g(d->lock);
    // While PPP is down this is still the last address, and a redial counts only once an ifconfig
    // query has brought the line up.
    return d->address();
}

std::vector<std::string> ModemSim::receivedLines() const
{
    std::lock_guard g(d->lock);
    // Holds the user name and password lines and the empty ones too, from the clients together in
    // the order they were handled.
    return d->lines;
}

std::string ModemSim::terminalType() const
{
    std::lock_guard g(d->lock);
    // Empty until a client has named its terminal; with several clients the latest answer stands.
    return d->terminalType;
}

int ModemSim::connectionCount() const
{
    std::lock_guard g(d->lock);
    return d->connections;
}

} // namespace modemsim
