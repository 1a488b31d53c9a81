/*
 * Picks the training state, the failed-training count and two release strings out of one text
 * answer. The state is found line by line, the others by searching the whole answer, so their
 * order does not matter.
 */
#include "DriverState.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// A state is one word of letters and digits; 04.02 prints "unknown" in lower case.
bool isStateLine(const QString &line)
{
    static const QRegularExpression state(QStringLiteral("^[A-Za-z][A-Za-z0-9_]{0,15}$"));
    return state.match(line).hasMatch();
}

QString captured(const QString &answer, const QRegularExpression &pattern)
{
    const QRegularExpressionMatch match = pattern.match(answer);
    return match.hasMatch() ? match.captured(1) : QString();
}

} // namespace

DriverState ParseDriverState(const QString &answer)
{
    DriverState state;
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    for (const QString &line : answer.split(lineBreaks, Qt::SkipEmptyParts)) {
        const QString word = line.trimmed();
        // The first line that is a single word wins; later ones are ignored.
        if (state.training.isEmpty() && isStateLine(word))
            state.training = word;
    }
    // Nine digits at most keep toInt within range.
    static const QRegularExpression failTrains(QStringLiteral("failTrains=(\\d{1,9})\\b"));
    if (const QString count = captured(answer, failTrains); !count.isEmpty())
        state.failTrains = count.toInt();
    static const QRegularExpression driver(
        QStringLiteral("ATM Driver version:\\s*\\[(\\d{1,2}(?:\\.\\d{1,3}){1,3})\\]"));
    state.driverVersion = captured(answer, driver);
    static const QRegularExpression datapump(
        QStringLiteral("DSP Datapump version:\\s*\\[(\\d{1,2}(?:\\.\\d{1,3}){1,3}\\](?:[ \\t]+Annex [A-Za-z])?)"));
    state.datapumpVersion = captured(answer, datapump).remove(QLatin1Char(']'));
    return state;
}
