#pragma once

#include "linedata/HistoryEvent.h"
#include "linedata/HistoryRows.h"

#include <QByteArray>

class HistoryDatabase;
class QString;
class QTextStream;

// A range as CSV: UTF-8, one header line, then samples and resync rows in time order, '.' as
// the decimal separator. The first columns are fixed: users' scripts read them by name.
void WriteHistoryCsv(const HistoryRange &range, QTextStream &out);

// Events as CSV: UTF-8, the header "time,event,text", then one row each in the order given: the
// UTC time, the stored kind name and the text, quoted where it holds a comma, quote or line break.
void WriteEventsCsv(const QVector<HistoryEvent> &events, QTextStream &out);

// tarmon --history-csv [--since D] [--until D]: the range of the database at databasePath to
// out. Returns the exit code: 0, or 2 with one line on err for a bad date or a database that is
// missing or unreadable. Reads only: a running monitor may be recording meanwhile.
int HistoryCsvCommand(const QString &databasePath, const QString &since, const QString &until, QTextStream &out,
                      QTextStream &err);

// What a command reading the history does first: from..to of since and until (UTC dates, as
// --history-csv takes them; the whole time line where empty) and db opened to read only. Returns
// 0, or 2 with one line on err.
int OpenHistoryForCommand(const QString &databasePath, const QString &since, const QString &until, HistoryDatabase &db,
                          qint64 &from, qint64 &to, QTextStream &err);
// Hands what is stored from..to to visitor in pieces of a week, each read in a snapshot of its own.
void VisitStored(HistoryDatabase &db, qint64 from, qint64 to, RangeVisitor &visitor);

// The parts of WriteHistoryCsv, for a range written in pieces or as it is read.
void WriteHistoryCsvHeader(QTextStream &out);
void WriteHistoryCsvRows(const HistoryRange &range, QTextStream &out);

// Writes each sample and resync it is given as a CSV row; the rows reach out in blocks, the last
// by Flush or when the writer goes.
class HistoryCsvWriter final : public RangeVisitor {
public:
    static constexpr qsizetype BufferBytes = 64 * 1024;

    explicit HistoryCsvWriter(QTextStream &out) : m_out(out) {}
    ~HistoryCsvWriter() override;
    Q_DISABLE_COPY_MOVE(HistoryCsvWriter)
    void Sample(const SampleRow &row) override;
    void Resync(const ResyncEvent &event) override;
    void Flush();

private:
    QTextStream &m_out;
    QByteArray m_rows;
};
