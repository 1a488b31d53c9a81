#include "app/AllWindows.h"
#include "app/Application.h"
#include "dyndns/HttpClient.h"
#include "i18n/Translator.h"
#include "i18n/WidgetProperties.h"
#include "platform/Paths.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "settings/Settings.h"
#include "snmp/SnmpClient.h"

#include <QDir>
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

} // namespace

// tarmon                                  the monitor
// tarmon --save-translation               Save.ln1: a template of every window's texts
// tarmon --write-language-file <path>     a language file of every built-in text (build step)
int main(int argc, char *argv[])
{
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
