#pragma once

#include <QGroupBox>
#include <utility>
#include <vector>

// The MQTT settings of the settings dialog: broker, port, TLS, login, topic prefix and the minutes
// between two sendings of every state. Its controls are plain ones of the dialog (their user
// property shows the setting), registered as components of form for the language files.
class MqttSettingsGroup final : public QGroupBox {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MqttSettingsGroup)
public:
    MqttSettingsGroup(QObject *form, QWidget *parent);

    // Each INI key with the control (its component name) that shows it.
    static const std::vector<std::pair<const char *, const char *>> &ControlsOfKeys();
};
