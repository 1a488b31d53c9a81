// The splitter of a user command list, and the button look made of a stored list and name.
#include "FuzzSupport.h"
#include "commands/UserCommands.h"
#include "settings/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const fuzz::Parts parts = fuzz::Split(fuzz::Bytes(data, size)); // a button name, then the list
    const QString list = FromAnsi(parts.body);
    for (const QString &command : SplitCommandList(list))
        if (TrimmedSetting(command) != command || command.contains(QLatin1Char(';')))
            __builtin_trap(); // every command comes trimmed, split at every plain semicolon
    HasCommandText(list);
    CommandButtonFor(list, FromAnsi(parts.head));
    return 0;
}
