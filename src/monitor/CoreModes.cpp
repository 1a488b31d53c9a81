#include "CoreModes.h"

#include "HeadlessMonitor.h"
#include "history/HistoryCsv.h"
#include "i18n/Translator.h"
#include "platform/Paths.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "settings/Settings.h"

#include <QCoreApplication>
#include <QTextStream>
#include <QTimer>

namespace {

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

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

// The monitor without windows, until SIGTERM or SIGINT.
int headless(QCoreApplication &app, bool verbose)
{
    QTextStream err(stderr);
    if (const QString problem = HeadlessMonitor::SettingsProblem(); !problem.isEmpty()) {
        err << problem << Qt::endl;
        return 2;
    }
    SingleInstance instance(Paths::HomeFolder());
    if (!instance.BecomePrimary()) {
        err << "tarmon: a monitor already runs in " << Paths::HomeFolder() << Qt::endl;
        return 1;
    }
    loadLanguage(app);
    if (const QString problem = Translator->FileProblem(); !problem.isEmpty())
        err << problem << Qt::endl;
    QTextStream out(stdout);
    HeadlessMonitor monitor(out, err, verbose);
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::TerminationRequested, &app, [&monitor, &app] {
        monitor.Stop();
        app.quit();
    });
    QTimer::singleShot(0, &app, [&monitor] { monitor.Start(); });
    app.exec();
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

bool NeedsNoWindow(CommandLine::Mode mode)
{
    switch (mode) {
    case CommandLine::Mode::Help:
    case CommandLine::Mode::Version:
    case CommandLine::Mode::HistoryCsv:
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
    default:
        return headless(app, line.verbose);
    }
}
