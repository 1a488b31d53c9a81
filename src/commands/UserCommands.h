#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class ModemLink;

// Splits a command list at ";" (an escaped "\;" belongs to its command), drops the empty pieces
// between semicolons and trims blanks and control characters off each command (a piece of blanks
// stays, as an empty line for the shell). Escaped semicolons come back as CommandPlaceholder.
inline constexpr QChar CommandPlaceholder = QChar(1);
QStringList SplitCommandList(const QString &text);

// The command line has something to run: text besides blanks and control characters.
bool HasCommandText(const QString &text);

// How a user command button looks for its stored list and name.
struct CommandButtonLook {
    bool enabled = false;
    QString hint; // empty: keep the hint the button has
};
CommandButtonLook CommandButtonFor(const QString &commands, const QString &name);

// Runs user command lists over the modem's raw exchange; every line meant for the page's memo
// goes to show.
class TUserCommands {
public:
    using LineSink = std::function<void(const QStringList &lines)>;
    TUserCommands(ModemLink &modem, LineSink show);

    // "exit" is refused, "reboot" ends the list; the rest run in order.
    void RunUserCommands(const QString &text);
    // Sends one command and shows its answer line by line; the whole answer goes to the
    // commands log file.
    void RunUserCommand(const QString &command);

private:
    ModemLink &m_modem;
    LineSink m_show;
};
