#pragma once

#include <libtelnet.h>

// What every telnet connection to the modem negotiates: agree to the modem's ECHO and SGA,
// offer the terminal type; libtelnet refuses the rest.
inline constexpr telnet_telopt_t TelnetOptions[] = {{TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
                                                    {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
                                                    {TELNET_TELOPT_TTYPE, TELNET_WILL, TELNET_DONT},
                                                    {-1, 0, 0}};

inline constexpr char TerminalType[] = "VT100";
