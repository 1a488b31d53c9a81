/*
 * Prints the tones of a stored snapshot as CSV, or asks the running monitor to take a new one. The
 * first reads the database directly; the second goes through SingleInstance and reads no history
 * itself.
 */
#include "SnapshotCommands.h"

#include "history/HistoryCsv.h"
#include "history/HistoryDatabase.h"
#include "i18n/Translator.h"
#include "line/ToneStore.h"
#include "platform/SingleInstance.h"
#include "record/SnapshotStore.h"
#include "record/ToneChanges.h"

#include <QTextStream>
#include <limits>

int SnapshotCsvCommand(const QString &databasePath, const QString &at, bool best, QTextStream &out, QTextStream &err)
{
    const auto fail = [&err](int code, const QString &line) {
        err << line << Qt::endl;
        return code;
    };
    qint64 from = 0, to = 0;
    {
        // The block closes this handle before the store opens the same file; only the end time is
        // carried on.
        HistoryDatabase history; // the date and the file checked as --history-csv does
        if (const int code = OpenHistoryForCommand(databasePath, QString(), at, history, from, to, err))
            return code;
    }
    SnapshotStore store;
    if (!store.OpenForReading(databasePath))
        return fail(2, Msg(Msgs::HistoryCsvUnreadable).arg(databasePath, store.ErrorText()));
    std::optional<qint64> time = to;
    // The best snapshot is sought among all that are stored, and its time replaces the one from
    // the date.
    if (best) {
        const QVector<SnapshotHead> heads =
            store.Heads(std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::max());
        const std::optional<qsizetype> chosen = BestSnapshot(heads);
        time = chosen ? std::optional<qint64>(heads[*chosen].time) : std::nullopt;
    }
    // Tells absence, exit code 1, from damage: once a head is known to exist, an empty result from
    // At means that it could not be read, exit code 2.
    if (!time || store.Heads(std::numeric_limits<qint64>::min(), *time).isEmpty())
        return fail(1,
                    best ? Msg(Msgs::SnapshotNone).arg(databasePath) : Msg(Msgs::SnapshotNoneAt).arg(databasePath, at));
    const std::optional<ToneSnapshot> snapshot = store.At(*time);
    if (!snapshot)
        return fail(2, Msg(Msgs::SnapshotDamaged).arg(databasePath));
    out << ToneCsvText(snapshot->tones);
    out.flush();
    return 0;
}

int SnapshotCommand(const QString &homeFolder, QTextStream &out, QTextStream &err)
{
    // A refusal and a missing monitor both exit with 1; only the message differs.
    switch (SingleInstance::AskForSnapshot(homeFolder)) {
    case SingleInstance::Outcome::Done:
        out << Msg(Msgs::SnapshotTaken) << Qt::endl;
        return 0;
    case SingleInstance::Outcome::Refused:
        err << Msg(Msgs::SnapshotRefused) << Qt::endl;
        return 1;
    case SingleInstance::Outcome::NoneRuns:
        break;
    }
    err << Msg(Msgs::SnapshotNoMonitor).arg(homeFolder) << Qt::endl;
    return 1;
}
