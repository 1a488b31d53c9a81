/*
 * Cuts the accounting answer into lines and keeps those that look like a row, judging each line on
 * its own, so headings and errors drop out without stopping the parse.
 */
#include "IpAccountAnswer.h"

#include "settings/Settings.h"

#include <QRegularExpression>

std::optional<SIpAcc> ParseIpAccountLine(const QString &line)
{
    // Tabs stay inside a word: a tab-separated line is one word and is dropped.
    static const QRegularExpression separators(QStringLiteral("[\r\n ]+"));
    const QStringList words = line.split(separators, Qt::SkipEmptyParts);
    // Words after the fourth are ignored; three words or a first word without a dot give no row.
    if (words.size() < 4 || !words[0].contains(QLatin1Char('.')))
        return std::nullopt;
    return SIpAcc{words[0], words[1], words[2], words[3]};
}

SIpAcVector ParseIpAccountAnswer(const QString &answer, const QString &prompt)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    SIpAcVector rows;
    for (const QString &raw : answer.split(lineBreaks, Qt::SkipEmptyParts)) {
        const QString line = TrimmedSetting(raw);
        // Only a line equal to the prompt is skipped here.
        if (line.compare(prompt, Qt::CaseInsensitive) == 0)
            continue;
        if (std::optional<SIpAcc> row = ParseIpAccountLine(line))
            rows.push_back(std::move(*row));
    }
    return rows;
}
