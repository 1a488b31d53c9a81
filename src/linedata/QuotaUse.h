#pragma once

#include <QString>

// The traffic of the current billing period against the quota.
struct QuotaUse {
    quint64 used = 0, quotaBytes = 0; // no quota: 0
    QString period;                   // names the billing period: one raise per rule and period
    QString usedText, periodText;     // the figures as the messages show them
};
