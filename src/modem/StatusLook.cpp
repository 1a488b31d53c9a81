/*
 * Turns the session state into plain display values without touching a widget. Both functions
 * depend only on their arguments, so equal input gives equal results.
 */
#include "StatusLook.h"

#include "i18n/Translator.h"

StatusLook ComputeStatusLook(const SessionState &state, bool noBlinkIcon)
{
    StatusLook look;
    look.errorCountText = QString::number(state.ErrorCount);
    look.lastError = state.LastError;
    // Telnet decides first: without it PppoeOn is ignored, and both circles and the tray image
    // keep their red defaults.
    if (!state.TelnetOn) {
        look.trayHint = Msg(Msgs::HintNoConnection);
        return look;
    }
    look.telnetCircle = StatusLook::Green;
    if (!state.PppoeOn) {
        look.trayImage = StatusLook::Yellow;
        look.menuStartVisible = true;
        look.trayHint = Msg(Msgs::HintNoPPPoE);
        return look;
    }
    look.pppoeCircle = StatusLook::Green;
    look.menuEndVisible = true;
    look.currentIPText = state.CurrentIP;
    look.gatewayText = state.Gateway;
    look.trayHint = QStringLiteral("IP = ") + state.CurrentIP;
    look.trayImage = StatusLook::GreenLight;
    // GreenLight above is the steady image, which shows only when noBlinkIcon turns cycling off.
    look.cycling = !noBlinkIcon;
    return look;
}

ButtonStates ComputeButtons(bool telnetOn, bool pppoeOn)
{
    ButtonStates b;
    b.telnetOn = !telnetOn;
    b.telnetOff = telnetOn;
    b.pppoeOn = telnetOn && !pppoeOn;
    b.pppoeOff = telnetOn && pppoeOn;
    b.dynDNS = telnetOn && pppoeOn;
    return b;
}
