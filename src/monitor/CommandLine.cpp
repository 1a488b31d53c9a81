/*
 * Turns an argument list into one CommandLine value and builds the help and version texts. Parsing
 * and help text both start from the same set of option objects, so the two cannot drift apart.
 * ParseCommandLine first lets the parser split the arguments, answers help and version at once,
 * then has modeError check which options go together, and last copies the values and picks the
 * mode. Faults are not thrown or printed: they come back as text in the result's error field,
 * which the caller has to look at before it uses the rest.
 */
#include "CommandLine.h"

#include "Product.h"

#include <QCommandLineParser>

namespace {

// The parser is asked with these very objects rather than with names, so a misspelt option is
// found at build time. An option whose last argument is a value name ("folder", "date") takes a
// value; the others are plain switches.
struct Options {
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("Show this help and exit.")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("Show the version and exit.")};
    QCommandLineOption headless{QStringLiteral("headless"),
                                QStringLiteral("Watch the modem without any window; the event log goes to standard "
                                               "output.")};
    QCommandLineOption verbose{QStringLiteral("verbose"),
                               QStringLiteral("With --headless: also the modem's answers to every poll.")};
    QCommandLineOption home{QStringLiteral("home"),
                            QStringLiteral("Keep settings, logs and the line history in <folder>; one monitor per "
                                           "folder."),
                            QStringLiteral("folder")};
    QCommandLineOption historyCsv{QStringLiteral("history-csv"),
                                  QStringLiteral("Write the line history as CSV to standard output and exit.")};
    QCommandLineOption tonesCsv{QStringLiteral("tones-csv"),
                                QStringLiteral("Write the last per-tone reading of the line as CSV to standard output "
                                               "and exit.")};
    QCommandLineOption at{QStringLiteral("at"),
                          QStringLiteral("With --tones-csv: the per-tone snapshot taken at this UTC date "
                                         "(YYYY-MM-DD[THH:MM]) or the last before it."),
                          QStringLiteral("date")};
    QCommandLineOption best{QStringLiteral("best"),
                            QStringLiteral("With --tones-csv: the per-tone snapshot of the best line seen.")};
    QCommandLineOption snapshot{QStringLiteral("snapshot"),
                                QStringLiteral("Ask the running monitor to take a per-tone snapshot of the line now "
                                               "and exit.")};
    QCommandLineOption binsCsv{QStringLiteral("bins-csv"),
                               QStringLiteral("Write the line's error bins as CSV to standard output and exit.")};
    QCommandLineOption bin{QStringLiteral("bin"), QStringLiteral("With --bins-csv: bins of 15m (the default) or 1d."),
                           QStringLiteral("length")};
    QCommandLineOption report{QStringLiteral("report"),
                              QStringLiteral("Write the line report (PDF, with CSV and JSON beside it) and exit; "
                                             "needs --since.")};
    QCommandLineOption out{QStringLiteral("out"), QStringLiteral("With --report: the PDF file to write."),
                           QStringLiteral("file")};
    QCommandLineOption since{
        QStringLiteral("since"),
        QStringLiteral("With --history-csv, --bins-csv or --report: from this UTC date (YYYY-MM-DD[THH:MM])."),
        QStringLiteral("date")};
    QCommandLineOption until{
        QStringLiteral("until"),
        QStringLiteral("With --history-csv, --bins-csv or --report: up to this UTC date (YYYY-MM-DD[THH:MM])."),
        QStringLiteral("date")};
    QCommandLineOption saveTranslation{QStringLiteral("save-translation"),
                                       QStringLiteral("Write Save.ln1, a template of every window's texts, and exit.")};
    QCommandLineOption writeLanguageFile{QStringLiteral("write-language-file"),
                                         QStringLiteral("Write a language file of every built-in text and exit."),
                                         QStringLiteral("path")};

    // Left out of the --help text, yet parsed like the others and counted as a mode of its own in
    // modeError.
    Options() { writeLanguageFile.setFlags(QCommandLineOption::HiddenFromHelp); }

    // A new option has to join this list as well as the members above, or the parser rejects it as
    // unknown.
    void AddTo(QCommandLineParser &parser) const
    {
        parser.setApplicationDescription(QStringLiteral("Monitor of an ADSL modem-router of the TI AR7 family."));
        parser.addOptions({help, version, headless, verbose, home, historyCsv, tonesCsv, at, best, snapshot, binsCsv,
                           bin, report, out, since, until, saveTranslation, writeLanguageFile});
    }
};

// Returns the text of the first rule broken, or an empty string when the combination is allowed.
// The mode count comes first, so the later checks can take it that at most one mode is set.
QString modeError(const QCommandLineParser &parser, const Options &options)
{
    const QList<const QCommandLineOption *> modes{
        &options.headless, &options.historyCsv,      &options.tonesCsv,          &options.binsCsv,
        &options.report,   &options.saveTranslation, &options.writeLanguageFile, &options.snapshot};
    // Counts the modes given: --headless with --report makes 2 and is refused, while 0 is fine and
    // leaves the default mode Monitor.
    int chosen = 0;
    for (const QCommandLineOption *mode : modes)
        chosen += parser.isSet(*mode) ? 1 : 0;
    if (chosen > 1)
        return QStringLiteral("Choose one of --headless, --history-csv, --tones-csv, --snapshot, --bins-csv, --report, "
                              "--save-translation.");
    const bool ranged =
        parser.isSet(options.historyCsv) || parser.isSet(options.binsCsv) || parser.isSet(options.report);
    if ((parser.isSet(options.since) || parser.isSet(options.until)) && !ranged)
        return QStringLiteral("--since and --until go with --history-csv, --bins-csv or --report.");
    if (parser.isSet(options.bin) && !parser.isSet(options.binsCsv))
        return QStringLiteral("--bin goes with --bins-csv.");
    // Compared exactly, so "1D", "15" or an empty value is refused. ParseCommandLine relies on
    // this: it looks for "1d" only and takes everything else as the default.
    if (parser.isSet(options.bin) &&
        !QStringList{QStringLiteral("15m"), QStringLiteral("1d")}.contains(parser.value(options.bin)))
        return QStringLiteral("--bin takes 15m or 1d.");
    // A value can be given and still be empty, as in "--out=", so being set is not enough.
    if (parser.isSet(options.out) && (!parser.isSet(options.report) || parser.value(options.out).isEmpty()))
        return QStringLiteral("--out goes with --report and names a file.");
    // The value is empty both when --since is missing and when it is given without a date, so one
    // test covers both.
    if (parser.isSet(options.report) && parser.value(options.since).isEmpty())
        return QStringLiteral("--report needs --since.");
    if ((parser.isSet(options.at) || parser.isSet(options.best)) && !parser.isSet(options.tonesCsv))
        return QStringLiteral("--at and --best go with --tones-csv.");
    if (parser.isSet(options.at) && parser.isSet(options.best))
        return QStringLiteral("Choose one of --at and --best.");
    if (parser.isSet(options.at) && parser.value(options.at).isEmpty())
        return QStringLiteral("--at needs a date.");
    if (parser.isSet(options.verbose) && !parser.isSet(options.headless))
        return QStringLiteral("--verbose goes with --headless.");
    // No mode takes bare arguments. Only the first one is named in the message.
    if (!parser.positionalArguments().isEmpty())
        return QStringLiteral("Unexpected argument: ") + parser.positionalArguments().constFirst();
    return {};
}

} // namespace

// The order decides what wins: an argument the parser cannot read beats --help, --help beats
// --version, and both beat a wrong combination of modes. "--help --headless --report" therefore
// shows the help instead of an error.
CommandLine ParseCommandLine(const QStringList &arguments)
{
    const Options options;
    QCommandLineParser parser;
    options.AddTo(parser);
    CommandLine line;
    // parse() only reports failure, where process() would print and end the program itself. It
    // skips the first argument as the program's name, so the list must contain it.
    if (!parser.parse(arguments)) {
        line.error = parser.errorText();
        return line;
    }
    if (parser.isSet(options.help)) {
        line.mode = CommandLine::Mode::Help;
        return line;
    }
    if (parser.isSet(options.version)) {
        line.mode = CommandLine::Mode::Version;
        return line;
    }
    // An error does not end the function: the values and the mode are still filled in below.
    line.error = modeError(parser, options);
    line.home = parser.value(options.home);
    // Replaces an error found by modeError, so an empty folder is the one reported.
    if (parser.isSet(options.home) && line.home.isEmpty())
        line.error = QStringLiteral("--home needs a folder.");
    line.since = parser.value(options.since);
    line.until = parser.value(options.until);
    line.languageFile = parser.value(options.writeLanguageFile);
    line.out = parser.value(options.out);
    line.at = parser.value(options.at);
    line.best = parser.isSet(options.best);
    // 86400 seconds in place of the default 900.
    if (parser.value(options.bin) == QLatin1String("1d"))
        line.binSeconds = 24 * 60 * 60;
    line.verbose = parser.isSet(options.verbose);
    // Without an error at most one of these is set, so the order of the branches does not matter.
    // When none is, the mode stays Monitor.
    if (parser.isSet(options.headless))
        line.mode = CommandLine::Mode::Headless;
    else if (parser.isSet(options.historyCsv))
        line.mode = CommandLine::Mode::HistoryCsv;
    else if (parser.isSet(options.tonesCsv))
        line.mode = CommandLine::Mode::TonesCsv;
    else if (parser.isSet(options.snapshot))
        line.mode = CommandLine::Mode::Snapshot;
    else if (parser.isSet(options.binsCsv))
        line.mode = CommandLine::Mode::BinsCsv;
    else if (parser.isSet(options.report))
        line.mode = CommandLine::Mode::Report;
    else if (parser.isSet(options.saveTranslation))
        line.mode = CommandLine::Mode::SaveTranslation;
    else if (parser.isSet(options.writeLanguageFile))
        line.mode = CommandLine::Mode::WriteLanguageFile;
    return line;
}

// Builds the parser anew, since ParseCommandLine keeps none. No arguments are needed for the help
// text.
QString CommandLineHelp()
{
    const Options options;
    QCommandLineParser parser;
    options.AddTo(parser);
    return parser.helpText();
}

QString VersionLine()
{
    return QString::fromLatin1(Product::Abbreviation) + QLatin1Char(' ') + QString::fromLatin1(Product::Version);
}
