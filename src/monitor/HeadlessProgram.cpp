// tarmon-headless: the modes of tarmon that need no window, in a program that links no GUI
// library, so that a monitor on a server keeps only what it uses in memory. tarmon --headless
// runs it in its own place.
#include "CoreModes.h"
#include "platform/FreedMemory.h"
#include "platform/SystemInfo.h"

#include <QFileInfo>
#include <QTextStream>

int main(int argc, char *argv[])
{
    ReturnFreedMemoryPromptly();
    // Its patterns run once a poll: interpreted, they need no JIT compiler in memory and no
    // writable executable pages.
    qputenv("QT_ENABLE_REGEXP_JIT", "0");
    // Settings, logs and the one-monitor lock are tarmon's: the one beside this program (the build
    // tree), else the installed one.
    const QString beside = QFileInfo(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()).absolutePath() +
                           QStringLiteral("/tarmon");
    SystemInfo::SpeakFor(QFileInfo::exists(beside) ? beside : QStringLiteral(TARMON_PROGRAM));
    const std::optional<CommandLine> line = ReadCommandLine(argc, argv);
    if (!line)
        return 2;
    if (!NeedsNoWindow(line->mode)) {
        QTextStream(stderr) << "tarmon-headless: only --headless, --history-csv, --tones-csv, --bins-csv, --report, "
                               "--help and --version"
                            << Qt::endl;
        return 2;
    }
    return RunWithoutWindows(argc, argv, *line);
}
