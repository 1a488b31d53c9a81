#include "app/AllWindows.h"
#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/HeadlessMonitor.h"
#include "dyndns/HttpClient.h"
#include "history/HistoryCsv.h"
#include "i18n/Translator.h"
#include "i18n/WidgetProperties.h"
#include "platform/FreedMemory.h"
#include "platform/Paths.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "settings/Settings.h"
#include "snmp/SnmpClient.h"

#include <QDir>
#include <QTextStream>
#include <QTimer>
#include <cstdlib>
#include <exception>

namespace {

void createTranslator(TarmonApplication &app, const QString &language)
{
    Translator = new TLexTranslator(&app);
    Translator->SetProperties(std::make_unique<WidgetProperties>());
    Translator->SetFileName(language);
}

int run(TarmonApplication &app)
{
    SingleInstance instance(Paths::HomeFolder());
    if (!instance.BecomePrimary())
        return 0; // the running copy shows itself

    LoadConfig();
    createTranslator(app, Config.Language);
    // The network libraries, once, before any thread starts.
    InitHttpClient();
    InitSnmpLibrary();

    TarmonForms forms;
    Translator->SetForms(forms.Translated());
    Translator->TranslateAllForms();
    TTarmonForm &mainForm = forms.mainForm;

    QObject::connect(&instance, &SingleInstance::ShowRequested, &mainForm, &TTarmonForm::ShowFromTray);
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::TerminationRequested, &mainForm, &QWidget::close);

    app.setQuitOnLastWindowClosed(false); // the main window's close ends the program
    if (!mainForm.TrayStartUp())
        mainForm.show();
    app.exec();
    return 0;
}

// Texts of the windows as built, for translators: no settings file, no language file.
int writeTexts(TarmonApplication &app, const CommandLine &line)
{
    SetConfigPath(QDir::temp().filePath(QStringLiteral("tarmon-no-such-settings.INI")));
    LoadConfig();
    createTranslator(app, QString());
    if (line.mode == CommandLine::Mode::SaveTranslation)
        SaveTranslationTemplate();
    else
        WriteBuiltInLanguageFile(line.languageFile);
    return 0;
}

void loadLanguage(QCoreApplication &app)
{
    LoadConfig();
    Translator = new TLexTranslator(&app);
    Translator->SetFileName(Config.Language);
}

// The line history as CSV on standard output; no window, no second monitor.
int historyCsv(const CommandLine &line)
{
    loadLanguage(*QCoreApplication::instance()); // the language of the messages
    QTextStream out(stdout);
    QTextStream err(stderr);
    return HistoryCsvCommand(HistoryDatabasePath(), line.since, line.until, out, err);
}

// The monitor without windows, until SIGTERM or SIGINT.
int headless(QCoreApplication &app)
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
    InitHttpClient();
    InitSnmpLibrary();
    QTextStream out(stdout);
    HeadlessMonitor monitor(out, err);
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

// Modes that need no window run on a core application, so they need no display.
int runWithoutWindows(int argc, char *argv[], const CommandLine &line)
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
        return historyCsv(line);
    default:
        return headless(app);
    }
}

QStringList argumentsOf(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

} // namespace

// tarmon --help lists the options; --write-language-file <path> (hidden) is a build step.
int main(int argc, char *argv[])
{
    ReturnFreedMemoryPromptly();
    const CommandLine line = ParseCommandLine(argumentsOf(argc, argv));
    if (!line.error.isEmpty()) {
        QTextStream(stderr) << "tarmon: " << line.error << Qt::endl;
        return 2;
    }
    Paths::SetHomeFolder(line.home);
    switch (line.mode) {
    case CommandLine::Mode::Help:
    case CommandLine::Mode::Version:
    case CommandLine::Mode::HistoryCsv:
    case CommandLine::Mode::Headless:
        return runWithoutWindows(argc, argv, line);
    default:
        break;
    }
    TarmonApplication app(argc, argv);
    try {
        if (line.mode == CommandLine::Mode::SaveTranslation || line.mode == CommandLine::Mode::WriteLanguageFile)
            return writeTexts(app, line);
        return run(app);
    } catch (const std::exception &e) {
        TarmonApplication::ShowException(QString::fromUtf8(e.what()));
        return EXIT_FAILURE;
    }
}
