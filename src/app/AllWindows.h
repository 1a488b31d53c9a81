#pragma once

#include "AboutDialog.h"
#include "MainWindow.h"
#include "app/SettingsDialog.h"
#include "line/BitsPerToneDialog.h"
#include "snmp/InterfacePicker.h"
#include "terminal/TerminalWindow.h"

#include <QList>
#include <memory>

// Every window of the program: the main window at once, each dialog on its first use (then kept,
// so that it opens again at once), translated as it is made.
class TarmonForms final {
public:
    TarmonForms();
    TarmonForms(const TarmonForms &) = delete;
    TarmonForms &operator=(const TarmonForms &) = delete;

    TTarmonForm mainForm;

    TSettingsForm &SettingsForm();
    TAboutForm &AboutForm();
    TTelnetForm &TelnetForm();
    TSelectIfaceForm &SelectIfaceForm();
    TBitsBinForm &BitsBinForm();

    // The windows made so far that the translator visits, in its order.
    QList<QObject *> Translated();
    // Every window, each made now if need be, with every page, for a translation template.
    QList<QObject *> All();

private:
    template <typename Form, typename... Arguments> Form &made(std::unique_ptr<Form> &form, Arguments &&...arguments);

    // Children of the main window: they go before it.
    std::unique_ptr<TSettingsForm> m_settingsForm;
    std::unique_ptr<TAboutForm> m_aboutForm;
    std::unique_ptr<TTelnetForm> m_telnetForm;
    std::unique_ptr<TSelectIfaceForm> m_selectIfaceForm;
    std::unique_ptr<TBitsBinForm> m_bitsBinForm;
};

// Writes a template of every window's built-in texts: Save.ln1 in the translator's folder.
void SaveTranslationTemplate();
// Writes a complete language file of the built-in texts (windows and messages) to path.
void WriteBuiltInLanguageFile(const QString &path);
