/*
 * Keeps the last per-tone reading in memory and as CSV text on disk, and reads such text back
 * under strict checks. Keep writes what ToneCsvText produces; ToneCsvCommand parses a kept file
 * and prints it again from the parsed reading. Writer and parser have to change together, because
 * the parser accepts only the header, row order and column use that the writer has.
 */
#include "ToneStore.h"

#include "i18n/Translator.h"
#include "settings/Settings.h"

#include <QFileInfo>

#include <QFile>
#include <QSaveFile>
#include <QStringList>
#include <QTextStream>
#include <cmath>

namespace {

// Compared as a whole by ParseToneCsv, so a changed header makes the files already kept
// unreadable.
const QString Header = QStringLiteral("tone,direction,bits,snr_db,qln_dbm_hz");
const QString Up = QStringLiteral("up"), Down = QStringLiteral("down");
// Two directions of MaxTones rows of at most 30 characters, with room to spare.
constexpr qint64 MaxFileBytes = 64 * 1024;

// The arrays differ in length, so a tone past the end of one leaves its column empty while the row
// is still written.
template <typename T> QString field(const QVector<T> &values, qsizetype tone)
{
    return tone < values.size() ? QString::number(values[tone]) : QString();
}

// Takes the place of the template for optional figures. One decimal is kept, so 40.04 comes back
// from the file as 40.0.
QString field(const QVector<std::optional<double>> &values, qsizetype tone)
{
    return tone < values.size() && values[tone] ? QString::number(*values[tone], 'f', 1) : QString();
}

// A figure of a row: none where the field is empty; false where it is no number in [low, high].
bool figureOf(const QString &text, double low, double high, std::optional<double> &figure)
{
    figure.reset();
    if (text.isEmpty())
        return true;
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !(value >= low && value <= high))
        return false;
    figure = value;
    return true;
}

// Takes the rows as ToneCsvText writes them: the upstream tones from 0, each with its bits, then
// the downstream ones from 0, their bits up to the last tone that has them.
class RowReader {
public:
    ToneReading reading;

    bool Add(const QStringList &fields)
    {
        bool ok = false;
        const int tone = fields[0].toInt(&ok);
        const bool up = fields[1] == Up;
        // Once a downstream row has been taken, an upstream one is refused, so the two blocks
        // cannot mix.
        if (!ok || (!up && fields[1] != Down) || (up && m_downTones > 0))
            return false;
        std::optional<double> bits, snr, qln;
        // Bits are parsed as a double like the other figures, so a fraction such as 7.5 has to be
        // refused here before the cast to quint8 would cut it.
        if (!figureOf(fields[2], 0, ToneReading::MaxBits, bits) || !figureOf(fields[3], -32, 95, snr) ||
            !figureOf(fields[4], -150, -23, qln) || (bits && *bits != std::floor(*bits)))
            return false;
        if (up) {
            // The tone must be the next index of the array, which rules out gaps, repeats and
            // negative numbers. Upstream rows must have bits and leave the SNR and QLN columns
            // empty.
            if (tone != reading.upBits.size() || tone >= ToneReading::MaxTones || !bits || snr || qln)
                return false;
            reading.upBits.append(quint8(*bits));
            return true;
        }
        // Bits may stop early but not resume: after bits on tones 0 and 1 and none on 2, bits on
        // tone 3 are refused, as downBits still has size 2. Appending them would put them on the
        // wrong tone.
        if (tone != m_downTones || tone >= ToneReading::MaxTones || (bits && reading.downBits.size() != tone))
            return false;
        ++m_downTones;
        if (bits)
            reading.downBits.append(quint8(*bits));
        // Appended even when empty, so that the index stays the tone number.
        reading.snrDb.append(snr);
        reading.qlnDbmHz.append(qln);
        return true;
    }

private:
    // Counted apart from downBits, which may be shorter than the downstream rows.
    int m_downTones = 0;
};

} // namespace

QString ToneStore::DefaultPath()
{
    return QFileInfo(ConfigPath()).absolutePath() + QStringLiteral("/Tones.csv");
}

QString ToneStore::Keep(const ToneReading &reading)
{
    if (reading.upBits.isEmpty() && reading.downBits.isEmpty() && reading.snrDb.isEmpty() && reading.qlnDbmHz.isEmpty())
        return {}; // nothing read: the last reading stays
    // Set before the file is touched, so Last() gives the new reading even when writing fails.
    m_last = reading;
    QSaveFile file(Path());
    // Without a temporary file, open then fails instead of writing over the kept file directly,
    // which could leave it half written.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // Narrowed before any content is written, so the reading is not readable to others in the
    // meantime.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    const QByteArray text = ToneCsvText(reading).toUtf8();
    if (file.write(text) != text.size()) {
        // Fetched before cancelWriting, so the text returned is that of the failed write.
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    return file.commit() ? QString() : file.errorString();
}

QString ToneCsvText(const ToneReading &reading)
{
    QStringList lines{Header};
    for (qsizetype tone = 0; tone < reading.upBits.size(); ++tone)
        lines << QStringList{QString::number(tone), Up, field(reading.upBits, tone), QString(), QString()}.join(
            QLatin1Char(','));
    const qsizetype downTones = std::max({reading.downBits.size(), reading.snrDb.size(), reading.qlnDbmHz.size()});
    for (qsizetype tone = 0; tone < downTones; ++tone)
        lines << QStringList{QString::number(tone), Down, field(reading.downBits, tone), field(reading.snrDb, tone),
                             field(reading.qlnDbmHz, tone)}
                     .join(QLatin1Char(','));
    // The line break at the end gives the parser an empty last piece, by which it notices a text
    // that was cut off.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

std::optional<ToneReading> ParseToneCsv(const QString &text)
{
    if (text.size() > MaxFileBytes)
        return std::nullopt;
    QStringList lines = text.split(QLatin1Char('\n'));
    // The size test comes first, because takeFirst and takeLast then remove the header and the
    // empty end, leaving just the rows for the loop.
    if (lines.size() < 3 || lines.takeFirst() != Header || !lines.takeLast().isEmpty())
        return std::nullopt; // the header, a tone at least, the final line break
    RowReader rows;
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char(','));
        if (fields.size() != 5 || !rows.Add(fields))
            return std::nullopt;
    }
    return rows.reading;
}

int ToneCsvCommand(const QString &path, QTextStream &out, QTextStream &err)
{
    QFile file(path);
    if (!file.exists()) {
        err << Msg(Msgs::ToneCsvNone).arg(path) << Qt::endl;
        return 1;
    }
    // One byte over the limit is read on purpose: a longer file then exceeds the parser's limit
    // and is refused, instead of being cut to size. A file that cannot be opened ends up as no
    // reading too, and so returns 2.
    const std::optional<ToneReading> reading =
        file.open(QIODevice::ReadOnly) ? ParseToneCsv(QString::fromUtf8(file.read(MaxFileBytes + 1))) : std::nullopt;
    if (!reading) {
        err << Msg(Msgs::ToneCsvDamaged).arg(path) << Qt::endl;
        return 2;
    }
    out << ToneCsvText(*reading);
    out.flush();
    return 0;
}
