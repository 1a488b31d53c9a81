#pragma once

// The modem simulator and a session on it, logged in unless told otherwise.
#include "ModemSim.h"
#include "RecordingHost.h"
#include "settings/Settings.h"

#include <QStringList>
#include <memory>

struct SimSession {
    modemsim::ModemSim sim;
    RecordingHost host;
    std::unique_ptr<TModemSession> session; // none when the simulator did not start

    explicit SimSession(const modemsim::Faults &faults = {}, bool logIn = true) : sim(faults)
    {
        if (!sim.start())
            return;
        Config.Port = sim.port();
        session = std::make_unique<TModemSession>(host, [](int) {});
        if (logIn)
            session->Login();
    }
    // The lines the simulator received after the user name and password.
    QStringList received() const
    {
        QStringList lines;
        const auto all = sim.receivedLines();
        for (std::size_t i = 2; i < all.size(); ++i)
            lines << QString::fromStdString(all[i]);
        return lines;
    }
};
