#pragma once

#include "AlertMessage.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <optional>

// Quiet hours from start to end o'clock local time (start == end: none; start > end: over
// midnight). Notices and warnings made in them wait until they end; faults and tests go at once.
// The UTC seconds when the message made at now may go.
qint64 AlertDueTime(const AlertMessage &message, int quietStart, int quietEnd, const QDateTime &now);

// Pairs each clear with its raise: the clear learns how long the alarm held and goes to the
// channels that were given the raise.
class AlertPairs final {
public:
    void Raised(const QString &rule, qint64 time, const QSet<QString> &channels);
    struct Clear {
        std::optional<qint64> heldSeconds;     // none: the raise was before this run
        std::optional<QSet<QString>> channels; // the raise's; none: the raise was not seen
    };
    Clear Cleared(const QString &rule, qint64 time);

private:
    struct Raise {
        qint64 time = 0;
        QSet<QString> channels;
    };
    QHash<QString, Raise> m_raised;
};
