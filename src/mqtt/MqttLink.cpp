/*
 * Carries settings and messages to the network thread through m_outbox and brings its events back
 * as queued signals. Configure starts the thread only once a broker has a host; after that it just
 * changes the outbox. Finish ends the thread, and the destructor does so with no farewell.
 */
#include "MqttLink.h"

#include "MqttClientModule.h"
#include "base/OwnModule.h"

namespace {

using ClientEntry = const MqttClientFunctions *(*)();

const OwnModuleEntry<ClientEntry> &clientModule()
{
    // Opened on first use; the result, a failure included, is kept for later calls.
    static const auto module = OwnModuleEntryOf<ClientEntry>("tarmon-mqtt", MqttClientEntry);
    return module;
}

} // namespace

MqttLink::MqttLink()
{
    m_outbox->SetReceiver([this](MqttOutbox::Event event, const std::string &reason) {
        // On the network thread: handed to this object's thread.
        QMetaObject::invokeMethod(
            this,
            [this, event, text = QString::fromStdString(reason)] {
                switch (event) {
                case MqttOutbox::Event::Connected:
                    emit Connected();
                    break;
                case MqttOutbox::Event::Failed:
                    emit Failed(text);
                    break;
                case MqttOutbox::Event::Lost:
                    emit Lost(text);
                    break;
                }
            },
            Qt::QueuedConnection);
    });
}

MqttLink::~MqttLink()
{
    Finish({}, FinishWaitMs);
}

bool MqttLink::Configure(const MqttBroker &broker, std::vector<MqttMessage> farewell, QString *error)
{
    if (!m_thread && !broker.host.empty()) {
        const auto &module = clientModule();
        if (!module.function) {
            if (error)
                *error = module.error;
            return false;
        }
        m_thread = module.function()->start(m_outbox);
    }
    m_outbox->Reconfigure(broker, std::move(farewell));
    return true;
}

void MqttLink::Finish(std::vector<MqttMessage> farewell, int waitMs)
{
    m_outbox->SetReceiver({}); // no news after this
    if (!m_thread)
        return;
    // Has to come before finish, which stops the outbox: the thread then finds the farewell there
    // and sends it to the broker it still holds.
    m_outbox->Reconfigure({}, std::move(farewell));
    // The exchange leaves m_thread null, so a second Finish, as from the destructor, returns
    // early.
    clientModule().function()->finish(std::exchange(m_thread, nullptr), waitMs);
}
