#include "LineStats.h"

#include <QStringList>
#include <algorithm>

namespace {

bool isTokenChar(QChar c)
{
    return c.unicode() >= 33 && c.unicode() <= 127;
}

SLineFigure figure(const QString &token, LineBand (*band)(int))
{
    SLineFigure f;
    f.token = token;
    bool ok = false;
    const int value = token.toInt(&ok, 10);
    if (ok) {
        f.decibels = value;
        f.band = band(value);
    }
    return f;
}

} // namespace

qsizetype FindValue(const QString &text, qsizetype position, const QString &label, QString &value)
{
    value = QStringLiteral("?");
    if (label.isEmpty() || position < 0 || position >= text.size())
        return position;
    const qsizetype found = text.indexOf(label, position);
    if (found < 0)
        return position;
    value.clear();
    qsizetype i = found + label.size();
    // The modem's driver puts tabs between a label and its value.
    while (i < text.size() && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
        ++i;
    const qsizetype start = i;
    while (i < text.size() && isTokenChar(text[i]))
        ++i;
    value = text.mid(start, i - start);
    while (i < text.size() && !isTokenChar(text[i]))
        ++i;
    return i;
}

LineBand MarginBand(int decibels)
{
    if (decibels < 15)
        return LineBand::Red;
    return decibels <= 24 ? LineBand::Purple : LineBand::Green;
}

LineBand AttenuationBand(int decibels)
{
    if (decibels >= 36)
        return LineBand::Red;
    return decibels >= 26 ? LineBand::Purple : LineBand::Green;
}

QString SLineFigure::Text() const
{
    return decibels ? token + QStringLiteral(" db") : token;
}

std::array<QString, SLineStats::TokenCount> SLineStats::filled()
{
    std::array<QString, TokenCount> tokens;
    tokens.fill(QStringLiteral("?"));
    return tokens;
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

const std::array<QString, SLineStats::TokenCount> &LineStatsLabels()
{
    // The section markers move the search into the block whose counters follow.
    const auto path = [](const char *section) {
        return std::array<QString, 6>{QString::fromLatin1(section), QStringLiteral("CRC:"), QStringLiteral("FEC:"),
                                      QStringLiteral("NCD:"),       QStringLiteral("LCD:"), QStringLiteral("HEC:")};
    };
    static const std::array<QString, SLineStats::TokenCount> labels = [&] {
        std::array<QString, SLineStats::TokenCount> all = {
            QStringLiteral("US Connection Rate:"),  QStringLiteral("DS Connection Rate:"),
            QStringLiteral("DS Line Attenuation:"), QStringLiteral("DS Margin:"),
            QStringLiteral("US Line Attenuation:"), QStringLiteral("US Margin:"),
            QStringLiteral("US Superframe Cnt :"),  QStringLiteral("DS Superframe Cnt:"),
            QStringLiteral("LOS errors:"),          QStringLiteral("SEF errors:")};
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
    for (int i = 0; i < SLineStats::TokenCount; ++i)
        position = FindValue(answer, position, LineStatsLabels()[i], stats.Tokens[i]);
    stats.MarginDown = figure(stats.Tokens[SLineStats::DsMargin], MarginBand);
    stats.AttenuationDown = figure(stats.Tokens[SLineStats::DsAttenuation], AttenuationBand);
    stats.MarginUp = figure(stats.Tokens[SLineStats::UsMargin], MarginBand);
    stats.AttenuationUp = figure(stats.Tokens[SLineStats::UsAttenuation], AttenuationBand);
    return stats;
}
