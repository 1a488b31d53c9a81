#pragma once

#include "AboutDialog.h"
#include "MainWindow.h"
#include "app/SettingsDialog.h"
#include "line/BitsPerToneDialog.h"
#include "snmp/InterfacePicker.h"
#include "terminal/TerminalWindow.h"

#include <QList>

// Every window of the program, created once at start-up, main window first.
struct TarmonForms {
    TarmonForms();
    TTarmonForm mainForm;
    TSettingsForm settingsForm{&mainForm};
    TAboutForm aboutForm{&mainForm};
    TTelnetForm telnetForm{&mainForm};
    TSelectIfaceForm selectIfaceForm{&mainForm};
    TBitsBinForm bitsBinForm{mainForm.Controller().BitTable(), &mainForm};

    // The windows the translator visits, in its order.
    QList<QObject *> Translated();
    // Every window, for a translation template.
    QList<QObject *> All();
};

// Writes a template of every window's built-in texts: Save.ln1 in the translator's folder.
void SaveTranslationTemplate();
// Writes a complete language file of the built-in texts (windows and messages) to path.
void WriteBuiltInLanguageFile(const QString &path);
