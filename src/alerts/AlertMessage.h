#pragma once

#include "linedata/LineSample.h"
#include "settings/AlarmSettings.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <optional>

// One thing the channels tell: an alarm raised or cleared, a notice, or a channel's test. The
// texts are in the program's language when it is made; it is stored as it is (the outbox) and
// formed for each channel when sent.
struct AlertMessage {
    enum class State { Raised, Cleared, Notice, Test };
    State state = State::Notice;
    QString rule; // the rule's metric label: "low_margin", ...; empty for a test
    AlarmSeverity severity = AlarmSeverity::None;
    QString title, text;
    qint64 time = 0; // UTC seconds
    std::optional<double> value, threshold;
    std::optional<qint64> heldSeconds; // of a clear: since its raise
    QJsonObject line;                  // the line's figures when it was made: ds_rate, ds_margin, ...

    QByteArray ToJson() const;
    static std::optional<AlertMessage> FromJson(const QByteArray &json);
};

// "raised", "cleared", "notice", "test" and "notice", "warning", "fault": the words of the bodies.
QString AlertStateWord(AlertMessage::State state);
QString AlertSeverityWord(AlarmSeverity severity);
// The line's figures as the generic body names them (rates in kbit/s, decibels); absent ones left out.
QJsonObject AlertLineFigures(const std::optional<LineSample> &sample);
// The generic JSON body: rule, state, severity, text, time (ISO 8601 UTC), value, threshold, line.
QJsonObject AlertGenericBody(const AlertMessage &message);
