#include "app/AllWindows.h"
#include "app/Application.h"
#include "base/IniFile.h"
#include "i18n/Translator.h"
#include "i18n/WidgetProperties.h"
#include "monitor/CoreModes.h"
#include "platform/FreedMemory.h"
#include "platform/Paths.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"
#include "settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>
#include <exception>
#include <unistd.h>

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

    if (!LoadConfig()) {
        TarmonApplication::ShowException(
            Msg(Msgs::SettingsFileTooLarge).arg(ConfigPath()).arg(IniFile::MaxBytes >> 20));
        return EXIT_FAILURE;
    }
    createTranslator(app, Config.Language);
    if (const QString problem = Translator->FileProblem(); !problem.isEmpty())
        TarmonApplication::ShowException(problem);

    TarmonForms forms;
    Translator->SetForms(forms.Translated());
    Translator->TranslateAllForms();
    TTarmonForm &mainForm = forms.mainForm;

    QObject::connect(&instance, &SingleInstance::ShowRequested, &mainForm, &TTarmonForm::ShowFromTray);
    QObject::connect(&mainForm, &TTarmonForm::Closing, &instance, &SingleInstance::SetClosing);
    instance.SetSnapshotTaker([&mainForm] { return mainForm.Controller().TakeSnapshot().isEmpty(); });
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

// The headless monitor runs as tarmon-headless, which links no GUI library: beside this program
// (the build tree), else in the installed private folder. Returns only when neither can be run.
void execWithoutGuiLibraries(char *argv[])
{
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    for (const QString &folder : {QFileInfo(self).absolutePath(), QStringLiteral(TARMON_PRIVATE_DIR)}) {
        const QByteArray program = QFile::encodeName(folder + QStringLiteral("/tarmon-headless"));
        if (::access(program.constData(), X_OK) == 0)
            ::execv(program.constData(), argv); // returns only when it failed
    }
}

} // namespace

// tarmon --help lists the options; --write-language-file <path> (hidden) is a build step.
int main(int argc, char *argv[])
{
    ReturnFreedMemoryPromptly();
    const std::optional<CommandLine> line = ReadCommandLine(argc, argv);
    if (!line)
        return 2;
    if (line->mode == CommandLine::Mode::Headless)
        execWithoutGuiLibraries(argv);
    if (NeedsNoWindow(line->mode))
        return RunWithoutWindows(argc, argv, *line);
    const bool textsOnly =
        line->mode == CommandLine::Mode::SaveTranslation || line->mode == CommandLine::Mode::WriteLanguageFile;
    if (textsOnly) // the windows are built for their texts, never shown: no display needed
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TarmonApplication app(argc, argv);
    try {
        if (textsOnly)
            return writeTexts(app, *line);
        return run(app);
    } catch (const std::exception &e) {
        TarmonApplication::ShowException(QString::fromUtf8(e.what()));
        return EXIT_FAILURE;
    }
}
