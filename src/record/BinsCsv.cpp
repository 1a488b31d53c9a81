/*
 * Turns error bins into CSV text. The header and the rows come from two functions that walk the
 * same two tables in the same order, so a new table entry brings its column and its field
 * together. The fixed columns around the counters are written out by hand in both functions and
 * must be changed in both.
 */
#include "BinsCsv.h"

#include "linedata/FigureText.h"

#include <QLocale>
#include <QTextStream>

namespace {

using C = LineSample::Counter;

// The counters of the columns, each direction and path on its own.
constexpr std::array<std::pair<const char *, C>, 16> counterColumns{{
    {"ds_crc_interleaved", C::DsCrcInterleaved},
    {"ds_crc_fast", C::DsCrcFast},
    {"us_crc_interleaved", C::UsCrcInterleaved},
    {"us_crc_fast", C::UsCrcFast},
    {"ds_fec_interleaved", C::DsFecInterleaved},
    {"ds_fec_fast", C::DsFecFast},
    {"us_fec_interleaved", C::UsFecInterleaved},
    {"us_fec_fast", C::UsFecFast},
    {"ds_hec_interleaved", C::DsHecInterleaved},
    {"ds_hec_fast", C::DsHecFast},
    {"us_hec_interleaved", C::UsHecInterleaved},
    {"us_hec_fast", C::UsHecFast},
    {"errored_s", C::ErroredSeconds},
    {"severely_errored_s", C::SeverelyErroredSeconds},
    {"los", C::Los},
    {"sef", C::Sef},
}};

// The spans of the columns: name, member, whether the figure is in tenths of a decibel (else in
// kbit/s); each gives a minimum, an average and a maximum column.
struct SpanColumn {
    const char *name;
    // A pointer to member, so that one constant table serves any bin: bin.*span picks the Span out
    // of the bin at hand.
    ErrorBin::Span ErrorBin::*span;
    bool decibels;
};
const std::array<SpanColumn, 7> spanColumns{{
    {"ds_margin", &ErrorBin::dsMargin, true},
    {"us_margin", &ErrorBin::usMargin, true},
    {"ds_attenuation", &ErrorBin::dsAttenuation, true},
    {"us_attenuation", &ErrorBin::usAttenuation, true},
    {"ds_rate", &ErrorBin::dsRate, false},
    {"us_rate", &ErrorBin::usRate, false},
    {"ds_attainable", &ErrorBin::dsAttainable, false},
}};

QString number(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QString();
}

QString figure(const std::optional<int> &value, bool decibels)
{
    if (decibels)
        return CsvDecibelText(value);
    return value ? QString::number(*value) : QString();
}

QString average(const std::optional<double> &value, bool decibels)
{
    if (!value)
        return {};
    // An average of 63.5 tenths is written as 6.35: it can be finer than the tenths it was made
    // from, hence two decimals. Rates are rounded to whole kbit/s.
    return QLocale::c().toString(decibels ? *value / 10 : *value, 'f', decibels ? 2 : 0);
}

} // namespace

QStringList BinsCsvColumns()
{
    QStringList columns{QStringLiteral("start"), QStringLiteral("seconds"), QStringLiteral("valid"),
                        QStringLiteral("covered_s")};
    for (const auto &[name, counter] : counterColumns)
        columns << QString::fromLatin1(name);
    columns << QStringLiteral("errored_intervals") << QStringLiteral("intervals") << QStringLiteral("resyncs")
            << QStringLiteral("not_in_showtime_s");
    // Three columns per span, such as ds_margin_min_db, ds_margin_avg_db and ds_margin_max_db; a
    // rate ends in _kbps instead.
    for (const SpanColumn &column : spanColumns)
        for (const char *part : {"_min", "_avg", "_max"})
            columns << QString::fromLatin1(column.name) + QLatin1String(part) +
                           QLatin1String(column.decibels ? "_db" : "_kbps");
    return columns;
}

QStringList BinCsvFields(const ErrorBin &bin)
{
    QStringList fields{UtcTimeText(bin.start), QString::number(bin.seconds), QString::number(int(bin.Valid())),
                       QString::number(bin.coveredSeconds)};
    // A counter without a figure gives an empty field, which keeps "not known" apart from a
    // counted 0.
    for (const auto &[name, counter] : counterColumns)
        fields << number(bin.counts[counter]);
    fields << QString::number(bin.erroredIntervals) << QString::number(bin.intervals) << QString::number(bin.resyncs)
           << QString::number(bin.downSeconds);
    // Minimum, average, maximum: the order of the inner loop in BinsCsvColumns.
    for (const SpanColumn &column : spanColumns) {
        const ErrorBin::Span &span = bin.*column.span;
        fields << figure(span.min, column.decibels) << average(span.average, column.decibels)
               << figure(span.max, column.decibels);
    }
    return fields;
}

void WriteBinsCsv(const QVector<ErrorBin> &bins, QTextStream &out)
{
    out.setEncoding(QStringConverter::Utf8);
    // Names and fields are joined as they are, without quoting, so none of them may contain a
    // comma.
    out << BinsCsvColumns().join(QLatin1Char(',')) << '\n';
    for (const ErrorBin &bin : bins)
        out << BinCsvFields(bin).join(QLatin1Char(',')) << '\n';
}
