/*
 * Turns parsed line statistics into the display texts for mode, details and driver releases.
 * Values that are missing pass through small helpers that put a dash in their place, so a sentence
 * keeps its shape. Mode and details first ask whether the line is down and then take a shorter
 * form.
 */
#include "LineFigures.h"

#include "i18n/Translator.h"

#include <QStringList>

namespace {

const QString None = QStringLiteral("—");

QString figureText(const std::optional<int> &value)
{
    return value ? QString::number(*value) : None;
}

QString countText(const QString &token)
{
    const std::optional<qint64> count = CountOf(token);
    return count ? QString::number(*count) : None;
}

QString textOrNone(const QString &text)
{
    return text.isEmpty() ? None : text;
}

// "INIT, failed trainings 7", as far as the driver tells.
QString trainingText(const DriverState &driver)
{
    // The state comes first, as a dash if empty, so the text is never blank; the count follows
    // only if there is one.
    QStringList parts{textOrNone(driver.training)};
    if (driver.failTrains)
        parts << Msg(Msgs::LineFailedTrainings).arg(*driver.failTrains);
    return parts.join(QStringLiteral(", "));
}

} // namespace

QString LineModeText(const SLineStats &stats)
{
    if (stats.LineDown())
        return Msg(Msgs::LineDown);
    const LineTraining &training = stats.Training;
    QStringList parts;
    if (!training.mode.isEmpty())
        parts << training.mode;
    // A mode that ends in "Annex M" already names its annex. Mode "ADSL2+" with annex "A" gives
    // "ADSL2+, Annex A".
    if (!training.annex.isEmpty() && !training.mode.endsWith(QLatin1String("Annex M")))
        parts << QStringLiteral("Annex ") + training.annex;
    // Any path other than "fast" is shown as interleaved.
    if (!training.path.isEmpty())
        parts << Msg(training.path == QLatin1String("fast") ? Msgs::LinePathFast : Msgs::LinePathInterleaved);
    if (!training.farEnd.isEmpty())
        parts << Msg(Msgs::LineFarEnd).arg(training.farEnd);
    // A line that is up but has none of the parts known.
    return parts.isEmpty() ? QStringLiteral("?") : parts.join(QStringLiteral(", "));
}

QString LineDetailText(const SLineStats &stats)
{
    const LineTraining &training = stats.Training;
    const auto &t = stats.Tokens;
    // Built ahead of the choice below because both forms contain it.
    const QString seconds =
        Msg(Msgs::LineErroredSeconds)
            .arg(countText(t[SLineStats::ErroredSeconds]), countText(t[SLineStats::SeverelyErroredSeconds]));
    // A line that is down trains at nothing: the driver prints the last showtime's rates and 0 dBm.
    return stats.LineDown()
               ? QStringList{trainingText(stats.Driver), seconds}.join(QStringLiteral("; "))
               : QStringList{Msg(Msgs::LineAttainable)
                                 .arg(figureText(training.dsAttainableKbps), figureText(training.usAttainableKbps)),
                             seconds,
                             Msg(Msgs::LineTransmitPower)
                                 .arg(figureText(training.dsTransmitPower), figureText(training.usTransmitPower))}
                     .join(QStringLiteral("; "));
}

QString LineVersionsText(const SLineStats &stats)
{
    return Msg(Msgs::LineVersions)
        .arg(textOrNone(stats.Driver.driverVersion), textOrNone(stats.Driver.datapumpVersion));
}
