#pragma once

#include <QString>
#include <optional>
#include <vector>

// One row of the modem's accounting table, the words exactly as the modem printed them.
struct SIpAcc {
    QString Ip, Out, In, Time;
    bool operator==(const SIpAcc &) const = default;
};
using SIpAcVector = std::vector<SIpAcc>;

// The first four blank-separated words of a line whose first word holds a dot.
std::optional<SIpAcc> ParseIpAccountLine(const QString &line);
// Every line of the accounting answer except the prompt through ParseIpAccountLine.
SIpAcVector ParseIpAccountAnswer(const QString &answer, const QString &prompt);
