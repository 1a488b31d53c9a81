/*
 * Owns the main window and makes the dialogs as its children when they are first asked for,
 * handing new ones to the translator. The main window gets callbacks instead of dialogs, so a
 * click on its button is what brings a dialog into being. The two free functions build the full
 * set of windows once to write their texts to a language file.
 */
#include "AllWindows.h"

#include "i18n/Catalogue.h"
#include "i18n/Translator.h"
#include "settings/Settings.h"

#include <QFile>

TarmonForms::TarmonForms()
{
    mainForm.SetDialogs({.settings = [this] { return &SettingsForm(); },
                         .about = [this] { return &AboutForm(); },
                         .bitsPerTone = [this] { return &BitsBinForm(); },
                         .terminal = [this] { return &TelnetForm(); }});
}

template <typename Form, typename... Arguments>
Form &TarmonForms::made(std::unique_ptr<Form> &form, Arguments &&...arguments)
{
    if (!form) {
        // The main window goes last, as the parent, after the form's own arguments.
        form = std::make_unique<Form>(std::forward<Arguments>(arguments)..., &mainForm);
        if (Translator)
            Translator->AddForm(form.get());
    }
    return *form;
}

TSettingsForm &TarmonForms::SettingsForm()
{
    // The picker callback is set once, when the form is made; the picker itself is made when the
    // callback runs.
    if (!m_settingsForm)
        made(m_settingsForm).SetInterfacePicker([this] { return &SelectIfaceForm(); });
    return *m_settingsForm;
}

TAboutForm &TarmonForms::AboutForm()
{
    return made(m_aboutForm);
}

TTelnetForm &TarmonForms::TelnetForm()
{
    return made(m_telnetForm);
}

TSelectIfaceForm &TarmonForms::SelectIfaceForm()
{
    return made(m_selectIfaceForm);
}

TBitsBinForm &TarmonForms::BitsBinForm()
{
    return made(m_bitsBinForm, mainForm.Controller().BitTable(), &mainForm.Controller().Tones(),
                &mainForm.Controller().SnapshotHistory());
}

QList<QObject *> TarmonForms::Translated()
{
    QList<QObject *> forms;
    // Dialogs not made yet are null here and are left out.
    for (QObject *form : std::initializer_list<QObject *>{m_aboutForm.get(), m_selectIfaceForm.get(),
                                                          m_settingsForm.get(), m_telnetForm.get(), &mainForm})
        if (form)
            forms << form;
    return forms;
}

QList<QObject *> TarmonForms::All()
{
    // Pages that wait for their first showing have no controls yet, so their texts would be
    // missing.
    mainForm.BuildAllPages();
    return {&AboutForm(), &SelectIfaceForm(), &SettingsForm(), &TelnetForm(), &mainForm, &BitsBinForm()};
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
