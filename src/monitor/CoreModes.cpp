/*
 * Turns a parsed command line into one run of the program without windows and hands back its exit
 * code. ReadCommandLine comes first, because it sets the home folder that the later path lookups
 * use; RunWithoutWindows then picks one function by mode. The export functions share a shape: load
 * settings and language, open streams on the standard channels, return the command's result.
 * headless alone enters the event loop and stays there until a termination signal ends it.
 */
#include "CoreModes.h"

#include "HeadlessMonitor.h"
#include "RecordCommands.h"
#include "SnapshotCommands.h"
#include "history/HistoryCsv.h"
#include "i18n/Translator.h"
#include "line/ToneStore.h"
#include "log/LogFiles.h"
#include "platform/Paths.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>
#include <memory>

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// The settings are loaded first because Config.Language names the file the translator is given.
// Callers do this before any command that may print a translated message.
void loadLanguage(QCoreApplication &app)
{
    LoadConfig();
    Translator = new TLexTranslator(&app);
    Translator->SetFileName(Config.Language);
}

// The line history as CSV on standard output; no window, no second monitor.
int historyCsv(QCoreApplication &app, const CommandLine &line)
{
    loadLanguage(app); // the language of the messages
    QTextStream out(stdout);
    QTextStream err(stderr);
    return HistoryCsvCommand(HistoryDatabasePath(), line.since, line.until, out, err);
}

// The last per-tone reading, or a snapshot of the history, as CSV on standard output.
int tonesCsv(QCoreApplication &app, const CommandLine &line)
{
    loadLanguage(app);
    QTextStream out(stdout);
    QTextStream err(stderr);
    // Either option alone selects the history; with neither, the file of the last reading is used.
    // Both values are passed on, so the command settles what a time together with best means.
    if (line.best || !line.at.isEmpty())
        return SnapshotCsvCommand(HistoryDatabasePath(), line.at, line.best, out, err);
    return ToneCsvCommand(ToneStore::DefaultPath(), out, err);
}

// Asks the running monitor for a snapshot of the line.
int snapshot(QCoreApplication &app)
{
    loadLanguage(app);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return SnapshotCommand(Paths::HomeFolder(), out, err);
}

// The error bins as CSV on standard output.
int binsCsv(QCoreApplication &app, const CommandLine &line)
{
    loadLanguage(app);
    QTextStream out(stdout);
    QTextStream err(stderr);
    return BinsCsvCommand(HistoryDatabasePath(), line.since, line.until, line.binSeconds, out, err);
}

// The report's PDF, CSV and JSON; no display needed.
int report(QCoreApplication &app, const CommandLine &line)
{
    loadLanguage(app); // the report's language
    QTextStream out(stdout);
    QTextStream err(stderr);
    return ReportCommand(HistoryDatabasePath(), LogFolder(), line.since, line.until, line.out, out, err);
}

// The monitor without windows, until SIGTERM or SIGINT.
int headless(QCoreApplication &app, bool verbose)
{
    QTextStream err(stderr);
    // Checked before the home folder is claimed, so unusable settings end with 2 and a monitor
    // already running ends with 1.
    if (const QString problem = HeadlessMonitor::SettingsProblem(); !problem.isEmpty()) {
        err << problem << Qt::endl;
        return 2;
    }
    // Declared before the monitor, so it is destroyed after it and outlives everything the monitor
    // still does while closing.
    SingleInstance instance(Paths::HomeFolder());
    if (!instance.BecomePrimary()) {
        err << "tarmon: a monitor already runs in " << Paths::HomeFolder() << Qt::endl;
        return 1;
    }
    loadLanguage(app);
    // A problem with the language file is only reported; the monitor starts all the same.
    if (const QString problem = Translator->FileProblem(); !problem.isEmpty())
        err << problem << Qt::endl;
    QTextStream out(stdout);
    HeadlessMonitor monitor(out, err, verbose);
    // TakeSnapshot returns the reason for a failure, so an empty text becomes true here, meaning
    // success.
    instance.SetSnapshotTaker([&monitor] { return monitor.Controller().TakeSnapshot().isEmpty(); });
    TerminationSignals terminationSignals;
    // Stop runs before quit, so the controller shuts down while the event loop is still there.
    QObject::connect(&terminationSignals, &TerminationSignals::TerminationRequested, &app, [&monitor, &app] {
        monitor.Stop();
        app.quit();
    });
    // Start is put off until exec runs the loop. Called directly, a quit during start-up would
    // come before the loop and be lost.
    QTimer::singleShot(0, &app, [&monitor] { monitor.Start(); });
    app.exec();
    // Covers a loop that ended without a termination signal; after one, this second call returns
    // at once.
    monitor.Stop();
    return 0;
}

} // namespace

std::optional<CommandLine> ReadCommandLine(int argc, char *argv[])
{
    const CommandLine line = ParseCommandLine(argumentsOf(argc, argv));
    if (!line.error.isEmpty()) {
        QTextStream(stderr) << "tarmon: " << line.error << Qt::endl;
        return std::nullopt;
    }
    Paths::SetHomeFolder(line.home);
    return line;
}

// The switch lists the modes without a default, so that a compiler can warn when a new one is not
// sorted here.
bool NeedsNoWindow(CommandLine::Mode mode)
{
    switch (mode) {
    case CommandLine::Mode::Help:
    case CommandLine::Mode::Version:
    case CommandLine::Mode::HistoryCsv:
    case CommandLine::Mode::BinsCsv:
    case CommandLine::Mode::Report:
    case CommandLine::Mode::TonesCsv:
    case CommandLine::Mode::Snapshot:
    case CommandLine::Mode::Headless:
        return true;
    case CommandLine::Mode::Monitor:
    case CommandLine::Mode::SaveTranslation:
    case CommandLine::Mode::WriteLanguageFile:
        break;
    }
    return false;
}

int RunWithoutWindows(int argc, char *argv[], const CommandLine &line)
{
    // Handled before the core application below is built, since Qt allows one application object
    // per process. Without an application the exit code is 1.
    if (line.mode == CommandLine::Mode::Report) { // a Qt Gui application, for the fonts of the PDF
        QTextStream err(stderr);
        const std::unique_ptr<QCoreApplication> app(ReportApplication(argc, argv, err));
        return app ? report(*app, line) : 1;
    }
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    switch (line.mode) {
    case CommandLine::Mode::Help:
        out << CommandLineHelp();
        return 0;
    case CommandLine::Mode::Version:
        out << VersionLine() << Qt::endl;
        return 0;
    case CommandLine::Mode::HistoryCsv:
        return historyCsv(app, line);
    case CommandLine::Mode::BinsCsv:
        return binsCsv(app, line);
    case CommandLine::Mode::TonesCsv:
        return tonesCsv(app, line);
    case CommandLine::Mode::Snapshot:
        return snapshot(app);
    // Every mode not named above lands here, even one that needs a window, so callers ask
    // NeedsNoWindow first.
    default:
        return headless(app, line.verbose);
    }
}
