#pragma once

#include "ModemLink.h"

#include <QString>

struct StatusLook {
    static constexpr unsigned Red = 0xFF0000;   // RGB 255,0,0
    static constexpr unsigned Green = 0x008000; // RGB 0,128,0
    enum TrayImage { Grey = 0, RedLight = 1, Yellow = 2, GreenLight = 3 };

    QString errorCountText, lastError;
    unsigned telnetCircle = Red, pppoeCircle = Red;
    QString currentIPText = QStringLiteral("?"); // CurrentIPEdit and CurrentIPEdit1
    QString gatewayText = QStringLiteral("?");   // EditGate
    QString trayHint;
    int trayImage = RedLight; // steady image of ImageListIcons while not cycling
    bool cycling = false;     // blue and green images every 250 ms
    bool menuStartVisible = false, menuEndVisible = false;

    bool operator==(const StatusLook &) const = default;
};

struct ButtonStates {
    bool telnetOn = true, telnetOff = false, pppoeOn = false, pppoeOff = false, dynDNS = false;
    bool operator==(const ButtonStates &) const = default;
};

StatusLook ComputeStatusLook(const SessionState &state, bool noBlinkIcon);
ButtonStates ComputeButtons(bool telnetOn, bool pppoeOn);
