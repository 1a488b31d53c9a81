#include "app/Logfiles.h"
#include "config/Configunit.h"
#include "i18n/Lextranslator.h"
#include "i18n/WidgetProperties.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    LoadConfig();
    Translator = new TLexTranslator(&app);
    Translator->SetProperties(std::make_unique<WidgetProperties>());
    Translator->SetFileName(Config.Language);
    QMainWindow window;
    window.setObjectName(QStringLiteral("TarmonForm"));
    window.setWindowTitle(QStringLiteral("Tarsel Monitor"));
    Translator->SetForms({&window});
    Translator->TranslateAllForms();
    window.show();
    app.exec();
    return 0;
}
