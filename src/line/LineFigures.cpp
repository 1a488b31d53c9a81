#include "LineFigures.h"

#include "i18n/Translator.h"

#include <QStringList>

namespace {

const QString None = QStringLiteral("—");

QString figureText(const std::optional<int> &value)
{
    return value ? QString::number(*value) : None;
}

QString textOrNone(const QString &text)
{
    return text.isEmpty() ? None : text;
}

QString countText(const QString &token)
{
    const std::optional<qint64> count = CountOf(token);
    return count ? QString::number(*count) : None;
}

// "Line down (training): INIT, failed trainings 7", as far as the driver tells.
QString lineDownText(const DriverState &driver)
{
    QStringList parts;
    if (!driver.training.isEmpty())
        parts << driver.training;
    if (driver.failTrains)
        parts << Msg(Msgs::LineFailedTrainings).arg(*driver.failTrains);
    return parts.isEmpty() ? Msg(Msgs::LineDown) : Msg(Msgs::LineDown) + QStringLiteral(": ") + parts.join(QStringLiteral(", "));
}

} // namespace

QString LineModeText(const SLineStats &stats)
{
    if (stats.LineDown())
        return lineDownText(stats.Driver);
    const LineTraining &training = stats.Training;
    QStringList parts;
    if (!training.mode.isEmpty())
        parts << training.mode;
    if (!training.annex.isEmpty() && !training.mode.endsWith(QLatin1String("Annex M")))
        parts << QStringLiteral("Annex ") + training.annex;
    if (!training.path.isEmpty())
        parts << Msg(training.path == QLatin1String("fast") ? Msgs::LinePathFast : Msgs::LinePathInterleaved);
    if (!training.farEnd.isEmpty())
        parts << Msg(Msgs::LineFarEnd).arg(training.farEnd);
    return parts.isEmpty() ? QStringLiteral("?") : parts.join(QStringLiteral(", "));
}

QString LineDetailText(const SLineStats &stats)
{
    // A line that is down trains at nothing: the driver prints the last showtime's rates and 0 dBm.
    const LineTraining training = stats.LineDown() ? LineTraining() : stats.Training;
    const auto &t = stats.Tokens;
    return QStringList{
        Msg(Msgs::LineAttainable).arg(figureText(training.dsAttainableKbps), figureText(training.usAttainableKbps)),
        Msg(Msgs::LineErroredSeconds)
            .arg(countText(t[SLineStats::ErroredSeconds]), countText(t[SLineStats::SeverelyErroredSeconds])),
        Msg(Msgs::LineTransmitPower).arg(figureText(training.dsTransmitPower), figureText(training.usTransmitPower))}
               .join(QStringLiteral("; ")) +
           QLatin1Char('\n') +
           Msg(Msgs::LineVersions).arg(textOrNone(stats.Driver.driverVersion), textOrNone(stats.Driver.datapumpVersion));
}
