#pragma once

#include "AlertMessage.h"
#include "AlertTransfer.h"
#include "i18n/Messages.h"
#include "settings/Settings.h"

#include <QVector>
#include <optional>

// The channels that tell alarms beyond the program, one row each: its name in the outbox, its
// switches in SConfig and how a message becomes its request. A new channel is a new row.
struct AlertChannelRow {
    const char *name; // "webhook", "mail"
    bool SConfig::*on;
    bool SConfig::*notices, SConfig::*warnings, SConfig::*faults;
    // The request, or nullopt with the reason in *error (a setting missing or malformed).
    std::optional<AlertRequest> (*request)(const AlertMessage &message, const SConfig &config, QString *error);
    MessageText where; // its name in the event log and the test's answer
};

const QVector<AlertChannelRow> &AlertChannelRows();
const AlertChannelRow *AlertChannelNamed(const QString &name);
// Whether the channel is on and gets messages of that severity (a test always).
bool AlertChannelTakes(const AlertChannelRow &channel, const SConfig &config, const AlertMessage &message);

// The webhook's body forms, one row each: its value of [Webhook] WebhookPreset, its caption, a
// hint of the URL it wants and whether it needs a chat.
struct WebhookPreset {
    const char *key, *caption, *urlHint;
    bool chat;
    std::optional<AlertRequest> (*form)(const AlertMessage &message, const SConfig &config, QString *error);
};
const QVector<WebhookPreset> &WebhookPresets();
const WebhookPreset *WebhookPresetNamed(const QString &key);

// The parts of an address list ("a@b.c, d@e.f"); nullopt when one is malformed or none is there.
std::optional<QList<QByteArray>> MailAddresses(const QString &list);
