/*
 * Converts between screen cells and offsets in a text of '\n'-joined lines, and finds the single
 * stretch in which two texts differ. Positions outside the text are clamped to it.
 */
#include "ScreenReading.h"

#include <algorithm>

int TScreenReading::OffsetOf(QPoint cell) const
{
    qsizetype lineStart = 0;
    for (int row = 0; row < cell.y(); ++row) {
        const qsizetype end = text.indexOf(QLatin1Char('\n'), lineStart);
        if (end < 0)
            return int(text.size()); // below the last line
        lineStart = end + 1;
    }
    qsizetype lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
    if (lineEnd < 0)
        lineEnd = text.size();
    return int(lineStart + std::clamp(qsizetype(cell.x()), qsizetype(0), lineEnd - lineStart));
}

QPoint TScreenReading::CellOf(int offset) const
{
    const qsizetype at = std::clamp(qsizetype(offset), qsizetype(0), text.size());
    // The search starts before the offset, so an offset on a '\n' belongs to the line it ends: in
    // "ab\ncd", 2 is column 2 of row 0 and 3 is column 0 of row 1.
    const qsizetype lineStart = at == 0 ? 0 : text.lastIndexOf(QLatin1Char('\n'), at - 1) + 1;
    return {int(at - lineStart), int(QStringView(text).left(at).count(QLatin1Char('\n')))};
}

TTextChange ChangeBetween(const QString &before, const QString &after)
{
    const qsizetype shorter = std::min(before.size(), after.size());
    qsizetype prefix = 0;
    while (prefix < shorter && before.at(prefix) == after.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    // The limit keeps the suffix off the prefix: "aa" to "aaa" gives prefix 2, suffix 0.
    while (suffix < shorter - prefix && before.at(before.size() - 1 - suffix) == after.at(after.size() - 1 - suffix))
        ++suffix;
    return {int(prefix), before.mid(prefix, before.size() - prefix - suffix),
            after.mid(prefix, after.size() - prefix - suffix)};
}
