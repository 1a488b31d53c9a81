#pragma once

#include <QString>
#include <optional>

// What the DSL driver tells of itself: the training state (avsar_modem_training) and its
// releases (avsar_ver). Empty where the answer gives nothing.
struct DriverState {
    QString training;              // "SHOWTIME", "INIT", "ACTREQ", ... as the driver prints it
    std::optional<int> failTrains; // trainings that failed (07.x)
    QString driverVersion;         // "7.04.03.00"
    QString datapumpVersion;       // "7.02.01.00", with " Annex A" where the driver tells it

    // A training state is known and is not SHOWTIME: the line is down whatever the rates say.
    bool Training() const { return !training.isEmpty() && training != QLatin1String("SHOWTIME"); }
};

// One answer holding both files, in either order: what the training and version lines say.
// Every other line (the echoed command, the prompt, an error) is passed over.
DriverState ParseDriverState(const QString &answer);
