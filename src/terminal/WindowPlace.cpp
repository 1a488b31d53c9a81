/*
 * Keeps the terminal window's rectangle in the settings file as four edges, turning them into a
 * position and size on reading and back on writing. Exceptions end here, so a bad file never stops
 * the window from opening or closing.
 */
#include "WindowPlace.h"

#include "base/IniFile.h"

#include <algorithm>
#include <exception>

namespace {

const QString Section = QStringLiteral("TelnetWindow");
constexpr int NotSaved = -1000;

// Window coordinates are 16-bit on the desktop; larger values from a hostile file would overflow.
int edge(int value)
{
    // Limited edges differ by at most 65535, so the subtractions below fit an int.
    return std::clamp(value, -32768, 32767);
}

} // namespace

std::optional<QRect> ReadTelnetWindowPlace(const QString &iniPath)
{
    try {
        const IniFile ini(iniPath);
        const int left = ini.ReadInteger(Section, QStringLiteral("Left"), NotSaved);
        if (left == NotSaved)
            return std::nullopt;
        const int top = edge(ini.ReadInteger(Section, QStringLiteral("Top"), 0));
        const int right = edge(ini.ReadInteger(Section, QStringLiteral("Right"), 600));
        const int bottom = edge(ini.ReadInteger(Section, QStringLiteral("Bottom"), 400));
        // Edges in the wrong order give a size of zero, not a negative one.
        return QRect(QPoint(edge(left), top), QSize(std::max(0, right - edge(left)), std::max(0, bottom - top)));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

void WriteTelnetWindowPlace(const QString &iniPath, const QRect &rect)
{
    try {
        IniFile ini(iniPath);
        ini.WriteInteger(Section, QStringLiteral("Left"), rect.left());
        ini.WriteInteger(Section, QStringLiteral("Top"), rect.top());
        // Not rect.right(), which is one less: left 100 and width 600 store 700, and reading gives
        // 600 again.
        ini.WriteInteger(Section, QStringLiteral("Right"), rect.left() + rect.width());
        ini.WriteInteger(Section, QStringLiteral("Bottom"), rect.top() + rect.height());
    } catch (const std::exception &) {
        // the window keeps no saved position
    }
}
