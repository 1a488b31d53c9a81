/*
 * Reads the modem's statistics page by searching for a fixed list of labels in page order, then
 * decodes the raw tokens into margins, attenuations and training data. ParseLineStats drives it:
 * FindValue fills the token array while one position moves forward through the text, the decoders
 * read only that array, and the text left over goes to ParseDriverState. A token that is missing
 * stays "?", which the number readers reject, so absent figures end up empty instead of zero.
 */
#include "LineStats.h"

#include <QRegularExpression>
#include <QStringList>
#include <algorithm>
#include <limits>

namespace {

bool isTokenChar(QChar c)
{
    // Blanks, control characters and anything beyond ASCII end a token.
    return c.unicode() >= 33 && c.unicode() <= 127;
}

// Joins the printed token with its decoded value. Without a value the band stays None and Text()
// falls back to the token.
SLineFigure figure(const QString &token, std::optional<int> tenths, LineBand (*band)(int))
{
    SLineFigure f;
    f.token = token;
    f.tenths = tenths;
    f.precise = token.contains(QLatin1Char('.'));
    if (tenths)
        f.band = band(*tenths);
    return f;
}

// The whole token must be a number: "?", an empty token and "11.0" all give nothing.
std::optional<qint64> integerOf(const QString &token)
{
    bool ok = false;
    const qint64 value = token.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

// No line trains beyond these: anything else is a misread.
constexpr int MaxDecibels = 1000;

std::optional<int> saneTenths(qint64 decibels)
{
    // The range is checked before the multiplication, so the result fits an int: 1000 gives 10000,
    // 1001 gives nothing.
    return decibels >= -MaxDecibels && decibels <= MaxDecibels ? std::optional(int(decibels * 10)) : std::nullopt;
}

// Four bytes of ASCII letters or digits, high byte first; empty for anything else.
QString vendorText(quint32 code)
{
    QString text;
    // 0x414C4342 is read as 41, 4C, 43, 42 and gives "ALCB". One unfit byte, a zero included,
    // rejects the whole code.
    for (int shift = 24; shift >= 0; shift -= 8) {
        const QChar c(ushort((code >> shift) & 0xFF));
        if (!c.isLetterOrNumber() || c.unicode() > 127)
            return {};
        text += c;
    }
    return text;
}

QString farEndOf(const SLineStats &stats)
{
    bool ok = false;
    // The hex code goes first. If it is a number but not text, the result is empty and the decimal
    // id is not tried; a "?" fails the conversion and leads on to the id.
    const quint32 code = stats.Tokens[SLineStats::FarEndVendorCode].toUInt(&ok, 16);
    if (ok)
        return vendorText(code);
    const quint32 id = stats.Tokens[SLineStats::FarEndVendorId].toUInt(&ok, 10);
    return ok ? vendorText(id) : QString();
}

// The driver numbers the trained mode in one of two ways: old numbers (2 T1.413, 3 G.dmt) with
// small selected-mode numbers, or bit fields (2 G.dmt, 4 G.lite, 8 ADSL2, 16 ADSL2+, 128 T1.413,
// 1024 and 8192 their Annex M forms; +1 a loop diagnostic) where the selection is a mask.
QString modeOf(const SLineStats &stats)
{
    const std::optional<qint64> trained = integerOf(stats.Tokens[SLineStats::TrainedMode]);
    if (!trained || *trained <= 0 || *trained > 0xFFFF)
        return {};
    const std::optional<qint64> selected = integerOf(stats.Tokens[SLineStats::SelectedMode]);
    // Only 2 and 3 mean something in both numberings, and a selected mode up to 3 marks the old
    // one. Trained 3 with selected 3 is G.dmt; with a larger or unread selection it is bit 2 plus
    // the diagnostic bit, "G.dmt DELT".
    if ((*trained == 2 || *trained == 3) && selected && *selected <= 3)
        return *trained == 2 ? QStringLiteral("T1.413") : QStringLiteral("G.dmt");
    // Tested from the highest bit down, and the first hit names the mode: 17 holds 16 and 1 and
    // gives "ADSL2+ DELT". A value of 1 alone matches no row and gives an empty mode.
    static const std::pair<int, const char *> modes[] = {{8192, "ADSL2+ Annex M"},
                                                         {1024, "ADSL2 Annex M"},
                                                         {128, "T1.413"},
                                                         {16, "ADSL2+"},
                                                         {8, "ADSL2"},
                                                         {4, "G.lite"},
                                                         {2, "G.dmt"}};
    for (const auto &[bit, name] : modes)
        if (*trained & bit)
            return QString::fromLatin1(name) + (*trained & 1 ? QStringLiteral(" DELT") : QString());
    return {};
}

// perKbit is the number of printed units in one kbit/s and must not be zero. The division rounds
// down: 1023999 with 1000 gives 1023.
std::optional<int> attainableOf(const QString &token, int perKbit)
{
    const std::optional<qint64> value = integerOf(token);
    if (!value || *value < 0 || *value / perKbit > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(*value / perKbit);
}

LineTraining trainingOf(const SLineStats &stats)
{
    const auto &t = stats.Tokens;
    LineTraining training;
    training.mode = modeOf(stats);
    const QString annex = t[SLineStats::Annex];
    // "AnxA" gives "A"; any other length or prefix leaves the annex empty.
    if (annex.startsWith(QLatin1String("Anx")) && annex.size() == 4)
        training.annex = annex.mid(3);
    // Has to follow the printed annex, because an Annex M mode overrides it. A mode ending in "
    // DELT" does not match.
    if (training.mode.endsWith(QLatin1String("Annex M")))
        training.annex = QStringLiteral("M");
    if (t[SLineStats::TrainedPath] == QLatin1String("0"))
        training.path = QStringLiteral("fast");
    else if (t[SLineStats::TrainedPath] == QLatin1String("1"))
        training.path = QStringLiteral("interleaved");
    training.farEnd = farEndOf(stats);
    training.dsAttainableKbps = attainableOf(t[SLineStats::DsAttainableKbps], 1);
    training.usAttainableKbps = attainableOf(t[SLineStats::UsAttainableBps], 1000);
    training.dsTransmitPower = TransmitPowerOf(t[SLineStats::DsTransmitPower]);
    training.usTransmitPower = TransmitPowerOf(t[SLineStats::UsTransmitPower]);
    return training;
}

} // namespace

qsizetype FindValue(const QString &text, qsizetype position, const QString &label, QString &value)
{
    // Set before the early returns, so a label that is not found leaves "?" and not the caller's
    // old text.
    value = QStringLiteral("?");
    if (label.isEmpty() || position < 0 || position >= text.size())
        return position;
    const qsizetype found = text.indexOf(label, position);
    if (found < 0)
        return position;
    value.clear();
    // Only blanks and tabs are skipped, not line breaks. A label with nothing behind it on its
    // line therefore gives an empty value instead of the next line's first word.
    qsizetype i = found + label.size();
    // The modem's driver puts tabs between a label and its value.
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    while (i < text.size() && isTokenChar(text[i]))
        ++i;
    value = text.mid(start, i - start);
    // Moves on to the next token: after "DS Margin:\t11\r\nUS" the value is "11" and the result
    // points at the "U". At the end of the text it equals the size, which the next call turns
    // away.
    while (i < text.size() && !isTokenChar(text[i]))
        ++i;
    return i;
}

LineBand MarginBand(int tenths)
{
    // More margin is better: 149 is red, 150 purple, 250 green.
    if (tenths < 150)
        return LineBand::Red;
    return tenths < 250 ? LineBand::Purple : LineBand::Green;
}

LineBand AttenuationBand(int tenths)
{
    // Less attenuation is better, so the order is reversed: 259 is green, 260 purple, 360 red.
    if (tenths >= 360)
        return LineBand::Red;
    return tenths >= 260 ? LineBand::Purple : LineBand::Green;
}

std::optional<int> TenthsOf(const QString &token)
{
    // At most four whole digits and one decimal, so "11.25" is refused.
    static const QRegularExpression decibels(QStringLiteral("^([+-]?)(\\d{1,4})(?:\\.(\\d))?$"));
    const QRegularExpressionMatch match = decibels.match(token);
    if (!match.hasMatch())
        return std::nullopt;
    // The sign is applied to the sum, not to the whole part: "-3.5" is 35 and then -35, and "-0.5"
    // keeps its sign as -5.
    const int tenths = match.captured(2).toInt() * 10 + (match.hasCaptured(3) ? match.captured(3).toInt() : 0);
    return match.captured(1) == QLatin1String("-") ? -tenths : tenths;
}

std::optional<int> MarginTenthsOf(const QString &token, bool downstream)
{
    // A printed dot means the value is already in tenths and cannot be a wrapped integer.
    if (token.contains(QLatin1Char('.')))
        return TenthsOf(token);
    std::optional<qint64> value = integerOf(token);
    if (!value)
        return std::nullopt;
    // The range tells a wrapped negative from a plain margin: downstream 2147483643 is 2^31 - 5
    // and becomes -5 dB, or -50 tenths. Upstream 4294967291 is 2^32 - 5 and gives the same.
    // Whatever is still out of range is dropped by saneTenths.
    if (downstream && *value >= (qint64(1) << 30) && *value < (qint64(1) << 31))
        *value -= qint64(1) << 31;
    else if (!downstream && *value >= (qint64(1) << 31) && *value < (qint64(1) << 32))
        *value -= qint64(1) << 32;
    return saneTenths(*value);
}

std::optional<qint64> CountOf(const QString &token)
{
    const std::optional<qint64> value = integerOf(token);
    // 4294967295 is the largest count accepted; the 64-bit result holds it without wrapping.
    return value && *value >= 0 && *value <= std::numeric_limits<quint32>::max() ? value : std::nullopt;
}

std::optional<int> TransmitPowerOf(const QString &token)
{
    std::optional<qint64> value = integerOf(token);
    if (!value)
        return std::nullopt;
    // 16777211 is 2^24 - 5 and becomes -5. Values below 2^23 are taken as printed and must pass
    // the range check.
    if (*value >= (1 << 23) && *value < (1 << 24))
        *value -= 1 << 24;
    return *value >= -MaxDecibels && *value <= MaxDecibels ? std::optional(int(*value)) : std::nullopt;
}

QString SLineFigure::Text() const
{
    if (!tenths)
        return token;
    // Keeps the precision of the printout: 110 tenths show as "11.0 db" if the token had a dot,
    // else as "11 db".
    const QString number = precise ? QString::number(*tenths / 10.0, 'f', 1) : QString::number(*tenths / 10);
    return number + QStringLiteral(" db");
}

std::array<QString, SLineStats::TokenCount> SLineStats::filled()
{
    std::array<QString, TokenCount> tokens;
    tokens.fill(QStringLiteral("?"));
    return tokens;
}

bool SLineStats::LineDown() const
{
    // The rates are compared as text, so an unread "?" does not count as down, and one rate that
    // is not zero is enough to keep the line up.
    return (Tokens[DsRate] == QLatin1String("0") && Tokens[UsRate] == QLatin1String("0")) || Driver.Training();
}

QString SLineStats::SpeedText() const
{
    return Tokens[DsRate] + QLatin1Char('/') + Tokens[UsRate];
}

QString SLineStats::TxRxText() const
{
    return Tokens[TxBytes] + QLatin1Char('/') + Tokens[RxBytes];
}

QString SLineStats::ErrorsUpText() const
{
    return QStringList{Tokens[UsFecFast],        Tokens[UsFecInterleaved], Tokens[UsCrcFast],
                       Tokens[UsCrcInterleaved], Tokens[UsHecFast],        Tokens[UsHecInterleaved]}
        .join(QLatin1Char('/'));
}

QString SLineStats::ErrorsDownText() const
{
    return QStringList{Tokens[DsFecFast],        Tokens[DsFecInterleaved], Tokens[DsCrcFast],
                       Tokens[DsCrcInterleaved], Tokens[DsHecFast],        Tokens[DsHecInterleaved]}
        .join(QLatin1Char('/'));
}

// The labels have to stand in the order of SLineStats::Token, since ParseLineStats uses the enum
// value as index. A new token needs its label at the same place, and that place must match where
// the modem prints it.
const std::array<QString, SLineStats::TokenCount> &LineStatsLabels()
{
    // The section markers move the search into the block whose counters follow.
    const auto path = [](const char *section) {
        return std::array<QString, 6>{QString::fromLatin1(section), QStringLiteral("CRC:"), QStringLiteral("FEC:"),
                                      QStringLiteral("NCD:"),       QStringLiteral("LCD:"), QStringLiteral("HEC:")};
    };
    static const std::array<QString, SLineStats::TokenCount> labels = [&] {
        std::array<QString, SLineStats::TokenCount> all = {QStringLiteral("US Connection Rate:"),
                                                           QStringLiteral("DS Connection Rate:"),
                                                           QStringLiteral("DS Line Attenuation:"),
                                                           QStringLiteral("DS Margin:"),
                                                           QStringLiteral("US Line Attenuation:"),
                                                           QStringLiteral("US Margin:"),
                                                           QStringLiteral("US Superframe Cnt :"),
                                                           QStringLiteral("DS Superframe Cnt:"),
                                                           QStringLiteral("US Transmit Power :"),
                                                           QStringLiteral("DS Transmit Power:"),
                                                           QStringLiteral("LOS errors:"),
                                                           QStringLiteral("SEF errors:"),
                                                           QStringLiteral("Errored Seconds:"),
                                                           QStringLiteral("Severely Err Secs:"),
                                                           QStringLiteral("Trained Path:"),
                                                           QStringLiteral("Trained Mode:"),
                                                           QStringLiteral("Selected Mode:"),
                                                           QStringLiteral("ATUC Vendor Code:"),
                                                           QStringLiteral("ATUC Vendor ID:"),
                                                           QStringLiteral("Showtime Count:"),
                                                           QStringLiteral("DS Max Attainable Bit Rate:"),
                                                           QStringLiteral("US Max Attainable Bit Rate:"),
                                                           QStringLiteral("Annex:")};
        // The plain labels fill the slots up to the first section. Four groups of six follow, each
        // a marker and five counters in enum order, then the two byte totals. The assertion checks
        // that this ends exactly at TokenCount.
        auto at = all.begin() + SLineStats::UsInterleaveSection;
        for (const char *section : {"[Upstream (TX) Interleave path]", "Downstream (RX) Interleave path]",
                                    "[Upstream (TX) Fast path]", "Downstream (RX) Fast path]"})
            at = std::ranges::copy(path(section), at).out;
        *at++ = QStringLiteral("Tx Total Bytes:");
        *at++ = QStringLiteral("Rx Total Bytes:");
        Q_ASSERT(at == all.end());
        return all;
    }();
    return labels;
}

SLineStats ParseLineStats(const QString &answer)
{
    SLineStats stats;
    qsizetype position = 0;
    // Each search starts where the last one ended, which is how the repeated "CRC:" is taken from
    // the right section. A missing label leaves the position alone, so the labels after it can
    // still be found.
    for (int i = 0; i < SLineStats::TokenCount; ++i)
        position = FindValue(answer, position, LineStatsLabels()[i], stats.Tokens[i]);
    const auto &t = stats.Tokens;
    // Margins need the direction because the two wrap at different powers of two; attenuations are
    // read without it.
    stats.MarginDown = figure(t[SLineStats::DsMargin], MarginTenthsOf(t[SLineStats::DsMargin], true), MarginBand);
    stats.MarginUp = figure(t[SLineStats::UsMargin], MarginTenthsOf(t[SLineStats::UsMargin], false), MarginBand);
    stats.AttenuationDown =
        figure(t[SLineStats::DsAttenuation], TenthsOf(t[SLineStats::DsAttenuation]), AttenuationBand);
    stats.AttenuationUp = figure(t[SLineStats::UsAttenuation], TenthsOf(t[SLineStats::UsAttenuation]), AttenuationBand);
    // Reads the tokens, so it must come after the loop.
    stats.Training = trainingOf(stats);
    // Only the text behind the last value found is passed on, so one-word lines within the
    // statistics are not taken for a training state. The bound keeps sliced within the text.
    stats.Driver = ParseDriverState(answer.sliced(std::min(position, answer.size())));
    return stats;
}
