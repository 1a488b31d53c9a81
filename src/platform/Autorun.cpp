/*
 * Keeps the desktop entry that starts the program with the user's session. AddAutorun builds the
 * text from the path and title that SystemInfo and Paths report and writes it whole. RemoveAutorun
 * works out the same file name again, so it finds the entry only while title and config folder are
 * unchanged.
 */
#include "Autorun.h"

#include "Paths.h"
#include "SystemInfo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// An Exec= argument: quoted when it holds reserved characters, then escaped as a string value.
QString execArgument(const QString &path)
{
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    QString arg = path;
    // A single % starts a field code in Exec=.
    arg.replace(QLatin1Char('%'), QLatin1String("%%"));
    const bool needsQuotes = std::any_of(arg.begin(), arg.end(), [](QChar c) { return reserved.contains(c); });
    if (needsQuotes) {
        QString quoted;
        for (QChar c : arg) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                quoted += QLatin1Char('\\');
            quoted += c;
        }
        arg = QLatin1Char('"') + quoted + QLatin1Char('"');
    }
    // Must come last, so that the backslashes added by quoting are doubled too: a $ ends up as two
    // backslashes and $, a backslash as four.
    return arg.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
}

} // namespace

QString AutorunEntryPath()
{
    return SystemInfo::UserConfigFolder() + QLatin1String("/autostart/") + Paths::AppTitle() +
           QLatin1String(".desktop");
}

QString AutorunEntryText(const QString &executablePath, const QString &title)
{
    // Both values go into one arg call, so a %1 or %2 inside the title is not replaced in turn.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=%1\n"
                          "Exec=%2\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(title, execArgument(executablePath));
}

void AddAutorun()
{
    const QString path = AutorunEntryPath();
    // QFile creates no folders, and a new profile may have no autostart folder yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(AutorunEntryText(SystemInfo::ExecutablePath(), Paths::AppTitle()).toUtf8());
}

void RemoveAutorun()
{
    QFile::remove(AutorunEntryPath());
}
