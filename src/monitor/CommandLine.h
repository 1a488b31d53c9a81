#pragma once

#include <QString>
#include <QStringList>

// What the command line asks for.
struct CommandLine {
    enum class Mode {
        Monitor,
        Headless,
        HistoryCsv,
        TonesCsv,
        Snapshot,
        BinsCsv,
        Report,
        SaveTranslation,
        WriteLanguageFile,
        Help,
        Version
    };
    Mode mode = Mode::Monitor;
    QString home;                // --home: settings, logs and history there; empty: the default folder
    QString since, until;        // the range of --history-csv, --bins-csv and --report
    qint64 binSeconds = 15 * 60; // --bin: 15m or 1d
    QString out;                 // --report's PDF; empty: a name of the period in the working folder
    QString at;                  // --tones-csv --at: the snapshot taken then or before
    bool best = false;           // --tones-csv --best: the snapshot of the best line seen
    QString languageFile;        // --write-language-file's path
    bool verbose = false;        // --verbose: the headless event log also carries the modem's answers
    QString error;               // not empty: the command line is wrong (exit 2)
};

// Needs no application object, so the caller can choose which one to build.
CommandLine ParseCommandLine(const QStringList &arguments);
// The --help text; needs an application object.
QString CommandLineHelp();
QString VersionLine(); // "tarmon <version>"
