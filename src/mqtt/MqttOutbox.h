#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <sys/eventfd.h>
#include <unistd.h>
#include <utility>
#include <vector>

// Where and how the network thread reaches the broker. An empty host: no broker.
struct MqttBroker {
    std::string host;
    int port = 1883;
    bool tls = false; // the broker's certificate is checked against the system's authorities
    std::string user, password;
    std::string clientId;
    std::string willTopic; // "offline" is left there, retained, when the connection is lost
    int keepAliveSeconds = 60;

    bool operator==(const MqttBroker &) const = default;
};

struct MqttMessage {
    std::string topic, payload; // an empty payload empties a retained topic
};

// What the program hands the network thread (libtarmon-mqtt.so), and what the thread tells back.
// Every topic keeps its last payload, sent retained; the thread sends the changed ones, and all of
// them again after each connect, so a broker that was away gets the whole picture. A topic is at
// most once in the box, however often it changes while the broker is away: the box never grows
// past the program's own topics.
class MqttOutbox {
public:
    enum class Event { Connected, Failed, Lost };
    using Receiver = std::function<void(Event, const std::string &reason)>;

    MqttOutbox() : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
    ~MqttOutbox()
    {
        if (m_wake >= 0)
            ::close(m_wake);
    }
    MqttOutbox(const MqttOutbox &) = delete;
    MqttOutbox &operator=(const MqttOutbox &) = delete;

    // A changed payload is sent at the next turn of the thread; an unchanged one only with a
    // connect or Resend.
    void Set(const std::string &topic, const std::string &payload)
    {
        std::lock_guard lock(m_mutex);
        m_removed.erase(topic);
        auto [place, added] = m_topics.try_emplace(topic, payload);
        if (!added && place->second == payload)
            return;
        place->second = payload;
        m_changed.insert(topic);
        wake();
    }
    // The topic is emptied at the broker (an empty retained message) and forgotten.
    void Remove(const std::string &topic)
    {
        std::lock_guard lock(m_mutex);
        if (m_topics.erase(topic) == 0 && m_removed.count(topic) == 0)
            return;
        m_changed.erase(topic);
        m_removed.insert(topic);
        wake();
    }
    void Resend(const std::string &topicPrefix) // every topic that starts so
    {
        std::lock_guard lock(m_mutex);
        for (const auto &[topic, payload] : m_topics)
            if (topic.compare(0, topicPrefix.size(), topicPrefix) == 0)
                m_changed.insert(topic);
        wake();
    }

    // A new broker (or none): farewell goes to the old one first, then the box starts empty for
    // the new one. The thread picks it up at its next turn.
    void Reconfigure(const MqttBroker &broker, std::vector<MqttMessage> farewell)
    {
        std::lock_guard lock(m_mutex);
        m_broker = broker;
        ++m_generation;
        m_farewell.insert(m_farewell.end(), std::make_move_iterator(farewell.begin()),
                          std::make_move_iterator(farewell.end()));
        m_topics.clear();
        m_changed.clear();
        m_removed.clear();
        wake();
    }
    // The thread sends the farewell and ends.
    void Stop()
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        wake();
    }
    void SetReceiver(Receiver receiver)
    {
        std::lock_guard lock(m_receiverMutex);
        m_receiver = std::move(receiver);
    }

    // The network thread's side.
    int WakeDescriptor() const { return m_wake; }
    void Woken()
    {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t read = ::read(m_wake, &count, sizeof count);
    }
    std::uint64_t Generation() const
    {
        std::lock_guard lock(m_mutex);
        return m_generation;
    }
    bool Stopping() const
    {
        std::lock_guard lock(m_mutex);
        return m_stopping;
    }
    std::pair<MqttBroker, std::uint64_t> Broker() const
    {
        std::lock_guard lock(m_mutex);
        return {m_broker, m_generation};
    }
    std::vector<MqttMessage> TakeFarewell()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_farewell, {});
    }
    // What to send now to the broker of generation: the removed topics empty, then the changed
    // ones; everything when all. Nothing once the broker changed.
    std::vector<MqttMessage> Take(bool all, std::uint64_t generation)
    {
        std::lock_guard lock(m_mutex);
        std::vector<MqttMessage> messages;
        if (generation != m_generation)
            return messages;
        for (const std::string &topic : m_removed)
            messages.push_back({topic, {}});
        for (const auto &[topic, payload] : m_topics)
            if (all || m_changed.count(topic))
                messages.push_back({topic, payload});
        m_removed.clear();
        m_changed.clear();
        return messages;
    }
    void Report(Event event, const std::string &reason) const
    {
        std::lock_guard lock(m_receiverMutex);
        if (m_receiver)
            m_receiver(event, reason);
    }

private:
    void wake() const
    {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(m_wake, &one, sizeof one);
    }

    const int m_wake;
    mutable std::mutex m_mutex;
    MqttBroker m_broker;
    std::uint64_t m_generation = 0;
    bool m_stopping = false;
    std::vector<MqttMessage> m_farewell;
    std::map<std::string, std::string> m_topics;
    std::set<std::string> m_changed, m_removed;
    mutable std::mutex m_receiverMutex;
    Receiver m_receiver;
};
