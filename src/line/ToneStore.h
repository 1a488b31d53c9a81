#pragma once

#include "modem/ToneReading.h"

#include <QString>
#include <optional>

class QTextStream;

// The last per-tone reading of the line, program-wide, also kept in a file of the home folder
// (its CSV, written whole: 0600, replaced atomically) for tarmon --tones-csv.
class ToneStore final {
public:
    // path empty: DefaultPath() at each write.
    explicit ToneStore(QString path = {}) : m_path(std::move(path)) {}

    static QString DefaultPath(); // Tones.csv beside the settings and the history

    const std::optional<ToneReading> &Last() const { return m_last; }
    QString Path() const { return m_path.isEmpty() ? DefaultPath() : m_path; }
    // The reading becomes the last one (an empty one is passed over); empty, or why the file could
    // not be written.
    QString Keep(const ToneReading &reading);

private:
    QString m_path;
    std::optional<ToneReading> m_last;
};

// tone,direction,bits,snr_db,qln_dbm_hz: the upstream tones, then the downstream ones; a field
// is empty where the driver gave no figure.
QString ToneCsvText(const ToneReading &reading);
// The rows of such a text back; nothing when a line is no such row or the text is too large.
std::optional<ToneReading> ParseToneCsv(const QString &text);

// tarmon --tones-csv: the reading kept at path, checked and written again to out; 0, or 1 with a
// line on err when none is kept, 2 when the file is damaged.
int ToneCsvCommand(const QString &path, QTextStream &out, QTextStream &err);
