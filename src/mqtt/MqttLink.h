#pragma once

#include "MqttOutbox.h"

#include <QObject>
#include <QString>
#include <memory>

struct MqttThread;

// The program's side of the MQTT connection: what it hands over goes through an outbox to the
// network thread of the MQTT module (libtarmon-mqtt.so, libmosquitto), which the first Configure
// with a broker opens. Nothing here waits for the network; the thread's news comes back as signals
// on the thread that made the link.
class MqttLink final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MqttLink)
public:
    MqttLink();
    ~MqttLink() override; // Finish(FinishWaitMs)

    static constexpr int FinishWaitMs = 2000;

    // From now on the broker (an empty host: none); farewell goes to the one before first. False
    // with the reason in *error when the module cannot be opened.
    bool Configure(const MqttBroker &broker, std::vector<MqttMessage> farewell, QString *error);
    void Set(const QString &topic, const QString &payload)
    {
        m_outbox->Set(topic.toStdString(), payload.toStdString());
    }
    void Remove(const QString &topic) { m_outbox->Remove(topic.toStdString()); }
    void Resend(const QString &topicPrefix) { m_outbox->Resend(topicPrefix.toStdString()); }
    // Sends farewell to the broker and ends the thread, waiting up to waitMs for it.
    void Finish(std::vector<MqttMessage> farewell, int waitMs);

signals:
    void Connected();
    void Failed(const QString &reason); // a connect failed or the broker refused it; once a reason
    void Lost(const QString &reason);   // a working connection broke

private:
    std::shared_ptr<MqttOutbox> m_outbox = std::make_shared<MqttOutbox>();
    MqttThread *m_thread = nullptr; // owned; the module deletes it when it finishes
};
