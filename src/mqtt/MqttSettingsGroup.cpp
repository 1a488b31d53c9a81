/*
 * Builds the rows of a settings box and lists which stored key belongs to which input. The
 * constructor works through three small lambdas: edit and spin create a named input, and add puts
 * it in a row beside a named label. No value is loaded or saved here; ControlsOfKeys only pairs
 * the names, so its table has to match the names the constructor gives out.
 */
#include "MqttSettingsGroup.h"

#include "i18n/Components.h"
#include "mqtt/HomeAssistantDevice.h"
#include "settings/Settings.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QSpinBox>

MqttSettingsGroup::MqttSettingsGroup(QObject *form, QWidget *parent) : QGroupBox(parent)
{
    OwnComponent(form, this, QStringLiteral("GroupBoxMqtt"));
    setTitle(QStringLiteral("MQTT и Home Assistant"));
    auto *layout = new QFormLayout(this);
    layout->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow); // the spin boxes keep their width
    // The field is created before its label, since it comes in as an argument. As its buddy, it
    // gets the focus when a mnemonic in the label's caption is pressed.
    const auto add = [&](const char *labelName, const QString &caption, QWidget *field) {
        auto *label = OwnComponent(form, new QLabel(caption, this), QLatin1String(labelName));
        label->setBuddy(field);
        layout->addRow(label, field);
    };
    const auto edit = [&](const char *name, const QString &hint) {
        auto *line = OwnComponent(form, new QLineEdit(this), QLatin1String(name));
        line->setToolTip(hint);
        return line;
    };
    // The limits come from the setting's own entry, so the box and the setting cannot drift apart.
    // The key must be one that FindSettingKey knows, because the result is used at once.
    const auto spin = [&](const char *name, const char *key) {
        auto *box = OwnComponent(form, new QSpinBox(this), QLatin1String(name));
        const SettingKey *setting = FindSettingKey(QString::fromLatin1(key));
        box->setRange(setting->Minimum, setting->Maximum);
        return box;
    };

    add("LabelMqttHost", QStringLiteral("Брокер"),
        edit("EditMqttHost", QStringLiteral("Имя или адрес брокера MQTT; пусто - MQTT выключен")));
    add("LabelMqttPort", QStringLiteral("Порт"), spin("SpinMqttPort", "MqttPort"));
    // The check box carries its own caption, so it takes the whole row and needs no label.
    layout->addRow(OwnComponent(form, new QCheckBox(QStringLiteral("TLS (сертификат брокера проверяется)"), this),
                                QStringLiteral("CheckBoxMqttTLS")));
    add("LabelMqttUser", QStringLiteral("Пользователь"), edit("EditMqttUser", QString()));
    QLineEdit *password = edit("EditMqttPassword", QStringLiteral("Хранится в файле настроек зашифрованным"));
    password->setEchoMode(QLineEdit::Password);
    add("LabelMqttPassword", QStringLiteral("Пароль"), password);
    QLineEdit *prefix = edit("EditMqttTopicPrefix", QStringLiteral("Топики состояний: <префикс>/tarmon_<хост>/..."));
    // Only what a topic level may hold: no wildcards, no empty level.
    prefix->setValidator(new QRegularExpressionValidator(HomeAssistantDevice::PrefixForm(), prefix));
    add("LabelMqttTopicPrefix", QStringLiteral("Префикс топиков"), prefix);
    add("LabelMqttStateMinutes", QStringLiteral("Все состояния заново, мин"),
        spin("SpinMqttStateMinutes", "MqttStateMinutes"));
}

const std::vector<std::pair<const char *, const char *>> &MqttSettingsGroup::ControlsOfKeys()
{
    // Built at the first call and kept until the program ends, so callers may hold on to the
    // reference.
    static const std::vector<std::pair<const char *, const char *>> pairs = {
        {"MqttHost", "EditMqttHost"},
        {"MqttPort", "SpinMqttPort"},
        {"MqttTLS", "CheckBoxMqttTLS"},
        {"MqttUser", "EditMqttUser"},
        {"MqttPassword", "EditMqttPassword"},
        {"MqttTopicPrefix", "EditMqttTopicPrefix"},
        {"MqttStateMinutes", "SpinMqttStateMinutes"},
    };
    return pairs;
}
