#include "AllWindows.h"

#include "i18n/Catalogue.h"
#include "i18n/Translator.h"
#include "settings/Settings.h"

#include <QFile>

TarmonForms::TarmonForms()
{
    mainForm.SetDialogs(&settingsForm, &aboutForm, &telnetForm, &bitsBinForm);
    settingsForm.SetInterfacePicker(&selectIfaceForm);
}

QList<QObject *> TarmonForms::Translated()
{
    return {&aboutForm, &selectIfaceForm, &settingsForm, &telnetForm, &mainForm};
}

QList<QObject *> TarmonForms::All()
{
    return Translated() << &bitsBinForm;
}

void SaveTranslationTemplate()
{
    TarmonForms forms;
    for (QObject *form : forms.All())
        Translator->SaveFormTranslation(form);
}

void WriteBuiltInLanguageFile(const QString &path)
{
    QFile::remove(path);
    TarmonForms forms;
    for (QObject *form : forms.All())
        Translator->SaveFormTranslationTo(path, form);
    WriteMessageCatalogue(path);
    // A language file is no secret: readable by everyone, unlike the settings file.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
}
