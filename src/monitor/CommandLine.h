#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for.
struct CommandLine {
    enum class Mode { Monitor, Headless, HistoryCsv, SaveTranslation, WriteLanguageFile, Help, Version };
    Mode mode = Mode::Monitor;
    QString home;         // --home: settings, logs and history there; empty: the default folder
    QString since, until; // --history-csv's range
    QString languageFile; // --write-language-file's path
    bool verbose = false; // --verbose: the headless event log also carries the modem's answers
    QString error;        // not empty: the command line is wrong (exit 2)
};

// Needs no application object, so the caller can choose which one to build.
CommandLine ParseCommandLine(const QStringList &arguments);
// The --help text; needs an application object.
QString CommandLineHelp();
QString VersionLine(); // "tarmon <version>"
