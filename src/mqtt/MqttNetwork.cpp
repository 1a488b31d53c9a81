// The network thread of the MQTT module: libmosquitto driven by a loop of our own, so that every
// call into the library comes from this one thread and a new message wakes it at once.
#include "MqttClientModule.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <mosquitto.h>
#include <mutex>
#include <poll.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using Event = MqttOutbox::Event;

constexpr int MaxRetrySeconds = 60;
constexpr auto ConnAckWait = std::chrono::seconds(10);
constexpr int FlushTurns = 50; // of 100 ms: what a farewell may take to leave

std::string reasonOf(int code)
{
    if (code == MOSQ_ERR_ERRNO)
        return std::strerror(errno);
    return mosquitto_strerror(code);
}

class Network {
public:
    explicit Network(std::shared_ptr<MqttOutbox> outbox) : m_box(std::move(outbox)) {}
    ~Network() { close(); }
    Network(const Network &) = delete;
    Network &operator=(const Network &) = delete;

    void Run()
    {
        for (;;) {
            if (m_box->Stopping() || m_box->Generation() != m_generation) {
                sendFarewell();
                close();
                if (m_box->Stopping())
                    return;
                std::tie(m_broker, m_generation) = m_box->Broker();
                m_retrySeconds = 1;
                m_retryAt = Clock::now();
                m_failure.clear();
            }
            if (m_broker.host.empty())
                waitForWake(-1);
            else if (m_state == State::Offline)
                Clock::now() >= m_retryAt ? connect() : waitForWake(millisecondsUntil(m_retryAt));
            else
                serve();
        }
    }

private:
    enum class State { Offline, Connecting, Active };

    static void connected(mosquitto *, void *self, int code) { static_cast<Network *>(self)->m_connAck = code; }

    static int millisecondsUntil(Clock::time_point time)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(time - Clock::now()).count();
        return int(std::clamp<long long>(left, 0, MaxRetrySeconds * 1000));
    }

    bool open()
    {
        m_client = mosquitto_new(m_broker.clientId.c_str(), true, this);
        if (!m_client)
            return false;
        mosquitto_int_option(m_client, MOSQ_OPT_PROTOCOL_VERSION, MQTT_PROTOCOL_V311);
        mosquitto_connect_callback_set(m_client, connected);
        if (!m_broker.user.empty())
            mosquitto_username_pw_set(m_client, m_broker.user.c_str(),
                                      m_broker.password.empty() ? nullptr : m_broker.password.c_str());
        if (!m_broker.willTopic.empty())
            mosquitto_will_set(m_client, m_broker.willTopic.c_str(), 7, "offline", 0, true);
        if (m_broker.tls) {
            mosquitto_int_option(m_client, MOSQ_OPT_TLS_USE_OS_CERTS, 1);
            mosquitto_tls_opts_set(m_client, 1, nullptr, nullptr); // the peer's certificate is checked
        }
        return true;
    }

    // A clean end: the broker keeps the will for a connection that is lost.
    void close()
    {
        if (m_client && m_state != State::Offline)
            mosquitto_disconnect(m_client);
        if (m_client)
            mosquitto_destroy(m_client);
        m_client = nullptr;
        m_state = State::Offline;
    }

    // A failure told once until the next success; the next try waits longer each time.
    void failed(Event event, const std::string &reason)
    {
        if (m_client)
            mosquitto_disconnect(m_client);
        const bool wasActive = m_state == State::Active;
        m_state = State::Offline;
        if (wasActive || reason != m_failure)
            m_box->Report(event, reason);
        m_failure = reason;
        m_retryAt = Clock::now() + std::chrono::seconds(m_retrySeconds);
        m_retrySeconds = std::min(m_retrySeconds * 2, MaxRetrySeconds);
    }

    // Blocks while the host is looked up and the connection made; on this thread only.
    void connect()
    {
        if (!m_client && !open())
            return failed(Event::Failed, std::strerror(errno));
        m_connAck = -1;
        const int code = mosquitto_connect(m_client, m_broker.host.c_str(), m_broker.port, m_broker.keepAliveSeconds);
        if (code != MOSQ_ERR_SUCCESS)
            return failed(Event::Failed, reasonOf(code));
        m_state = State::Connecting;
        m_connectedAt = Clock::now();
    }

    // One turn: waits for the socket or the box up to timeoutMs, then reads, writes and keeps the
    // connection alive. False when the connection failed.
    bool turn(int timeoutMs)
    {
        pollfd fds[2] = {
            {mosquitto_socket(m_client), short(POLLIN | (mosquitto_want_write(m_client) ? POLLOUT : 0)), 0},
            {m_box->WakeDescriptor(), POLLIN, 0}};
        ::poll(fds, 2, timeoutMs);
        if (fds[1].revents)
            m_box->Woken();
        int code = mosquitto_loop_read(m_client, 1); // nothing waiting is no error
        if (code == MOSQ_ERR_SUCCESS && mosquitto_want_write(m_client))
            code = mosquitto_loop_write(m_client, 1);
        if (code == MOSQ_ERR_SUCCESS)
            code = mosquitto_loop_misc(m_client);
        if (code == MOSQ_ERR_SUCCESS && m_connAck > 0) {
            failed(Event::Failed, mosquitto_connack_string(m_connAck));
            return false;
        }
        if (code != MOSQ_ERR_SUCCESS) {
            failed(m_state == State::Active ? Event::Lost : Event::Failed, reasonOf(code));
            return false;
        }
        if (m_state == State::Connecting && m_connAck == 0)
            becameActive();
        else if (m_state == State::Connecting && Clock::now() - m_connectedAt > ConnAckWait) {
            failed(Event::Failed, mosquitto_strerror(MOSQ_ERR_TIMEOUT));
            return false;
        }
        return true;
    }

    void becameActive()
    {
        m_state = State::Active;
        m_retrySeconds = 1;
        m_failure.clear();
        m_box->Report(Event::Connected, {});
        publish(m_box->Take(true, m_generation));
    }

    void serve()
    {
        if (m_state == State::Active)
            publish(m_box->Take(false, m_generation));
        turn(1000);
    }

    void publish(const std::vector<MqttMessage> &messages)
    {
        for (const MqttMessage &message : messages)
            if (const int code = mosquitto_publish(m_client, nullptr, message.topic.c_str(),
                                                   int(message.payload.size()), message.payload.data(), 0, true);
                code != MOSQ_ERR_SUCCESS && code != MOSQ_ERR_NO_CONN)
                m_box->Report(Event::Failed, message.topic + ": " + reasonOf(code));
    }

    // The farewell reaches the broker before the connection closes; a broker that is away gets
    // one connect for it.
    void sendFarewell()
    {
        const std::vector<MqttMessage> farewell = m_box->TakeFarewell();
        if (farewell.empty() || m_broker.host.empty())
            return;
        if (m_state == State::Offline)
            connect();
        while (m_state == State::Connecting && turn(100)) {
        }
        if (m_state != State::Active)
            return;
        publish(farewell);
        for (int i = 0; i < FlushTurns && mosquitto_want_write(m_client) && turn(100); ++i) {
        }
        mosquitto_disconnect(m_client);
    }

    void waitForWake(int timeoutMs)
    {
        pollfd wake{m_box->WakeDescriptor(), POLLIN, 0};
        if (::poll(&wake, 1, timeoutMs) > 0)
            m_box->Woken();
    }

    std::shared_ptr<MqttOutbox> m_box;
    MqttBroker m_broker;
    std::uint64_t m_generation = ~std::uint64_t(0);
    mosquitto *m_client = nullptr;
    State m_state = State::Offline;
    int m_connAck = -1; // the broker's answer to the connect; -1 while none
    Clock::time_point m_connectedAt, m_retryAt;
    int m_retrySeconds = 1;
    std::string m_failure; // the last reason told
};

} // namespace

struct MqttThread {
    std::shared_ptr<MqttOutbox> outbox;
    std::future<void> done;
    std::thread thread;
};

namespace {

MqttThread *start(std::shared_ptr<MqttOutbox> outbox)
{
    static std::once_flag initialised;
    std::call_once(initialised, [] { mosquitto_lib_init(); });
    auto thread = new MqttThread{outbox, {}, {}};
    std::promise<void> done;
    thread->done = done.get_future();
    thread->thread = std::thread([box = std::move(outbox), done = std::move(done)]() mutable {
        Network(box).Run();
        done.set_value();
    });
    return thread;
}

void finish(MqttThread *thread, int waitMs)
{
    thread->outbox->Stop();
    if (thread->done.wait_for(std::chrono::milliseconds(waitMs)) == std::future_status::ready)
        thread->thread.join();
    else
        thread->thread.detach(); // it owns what it uses, and ends after its connect
    delete thread;
}

} // namespace

extern "C" const MqttClientFunctions *tarmon_mqtt_functions()
{
    static constexpr MqttClientFunctions functions{start, finish};
    return &functions;
}
