#include "app/Aboutunit.h"
#include "app/Placeholderform.h"
#include "app/Tarmonapplication.h"
#include "app/Tarmonunit.h"
#include "config/Configunit.h"
#include "config/Settingsunit.h"
#include "i18n/Lextranslator.h"
#include "i18n/WidgetProperties.h"
#include "platform/SingleInstance.h"
#include "platform/TerminationSignals.h"

#include <exception>

namespace {

int run(TarmonApplication &app)
{
    SingleInstance instance;
    if (!instance.BecomePrimary())
        return 0; // the running copy shows itself

    LoadConfig();
    Translator = new TLexTranslator(&app);
    Translator->SetProperties(std::make_unique<WidgetProperties>());
    Translator->SetFileName(Config.Language);

    TTarmonForm mainForm;
    TSettingsForm settingsForm(&mainForm);
    TAboutForm aboutForm(&mainForm);
    TPlaceholderForm telnetForm(QStringLiteral("TelnetForm"), QStringLiteral("Telnet"), &mainForm);
    TPlaceholderForm selectIfaceForm(QStringLiteral("SelectIfaceForm"), QStringLiteral("Interfaces"), &mainForm);
    TPlaceholderForm bitsBinForm(QStringLiteral("BitsBinForm"), QStringLiteral("Bits"), &mainForm);
    mainForm.SetDialogs(&settingsForm, &aboutForm, &telnetForm);
    Translator->SetForms({&aboutForm, &selectIfaceForm, &settingsForm, &telnetForm, &mainForm});
    Translator->TranslateAllForms();

    QObject::connect(&instance, &SingleInstance::ShowRequested, &mainForm, &TTarmonForm::ShowFromTray);
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::TerminationRequested, &mainForm, &QWidget::close);

    app.setQuitOnLastWindowClosed(false); // the main window's close ends the program
    if (!mainForm.TrayStartUp())
        mainForm.show();
    app.exec();
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    TarmonApplication app(argc, argv);
    try {
        return run(app);
    } catch (const std::exception &e) {
        TarmonApplication::ShowException(QString::fromUtf8(e.what()));
    }
    return 0;
}
