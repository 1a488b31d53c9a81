#include "app/AllWindows.h"
#include "app/Application.h"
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

#include <QCommandLineParser>
#include <QDir>
#include <QTextStream>
#include <cstdlib>
#include <exception>
#include <string_view>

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
int writeTexts(TarmonApplication &app, const QStringList &arguments)
{
    SetConfigPath(QDir::temp().filePath(QStringLiteral("tarmon-no-such-settings.INI")));
    LoadConfig();
    createTranslator(app, QString());
    if (arguments.at(1) == QLatin1String("--save-translation"))
        SaveTranslationTemplate();
    else
        WriteBuiltInLanguageFile(arguments.at(2));
    return 0;
}

// The line history as CSV on standard output; no window, no second monitor.
int historyCsv(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    const QCommandLineOption csv(QStringLiteral("history-csv"));
    const QCommandLineOption since(QStringLiteral("since"), QString(), QStringLiteral("date"));
    const QCommandLineOption until(QStringLiteral("until"), QString(), QStringLiteral("date"));
    parser.addOptions({csv, since, until});
    QTextStream err(stderr);
    if (!parser.parse(QCoreApplication::arguments())) {
        err << parser.errorText() << Qt::endl;
        return 2;
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << "Unexpected argument: " << parser.positionalArguments().constFirst() << Qt::endl;
        return 2;
    }
    LoadConfig(); // the language of the messages
    Translator = new TLexTranslator(&app);
    Translator->SetFileName(Config.Language);
    QTextStream out(stdout);
    return HistoryCsvCommand(HistoryDatabasePath(), parser.value(since), parser.value(until), out, err);
}

} // namespace

// tarmon                                  the monitor
// tarmon --save-translation               Save.ln1: a template of every window's texts
// tarmon --write-language-file <path>     a language file of every built-in text (build step)
// tarmon --history-csv [--since D] [--until D]   the line history as CSV (D: YYYY-MM-DD[THH:MM], UTC)
int main(int argc, char *argv[])
{
    ReturnFreedMemoryPromptly();
    if (argc >= 2 && std::string_view(argv[1]) == "--history-csv")
        return historyCsv(argc, argv);
    TarmonApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    try {
        if (arguments.size() == 2 && arguments[1] == QLatin1String("--save-translation"))
            return writeTexts(app, arguments);
        if (arguments.size() == 3 && arguments[1] == QLatin1String("--write-language-file"))
            return writeTexts(app, arguments);
        return run(app);
    } catch (const std::exception &e) {
        TarmonApplication::ShowException(QString::fromUtf8(e.what()));
        return EXIT_FAILURE;
    }
}
