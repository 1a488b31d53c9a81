/*
 * Turns the modem's printed accounting answer into rows, supplies the grid's cell texts and
 * appends the table to a monthly log. ReadIpAccounts runs the command and hands the stripped
 * answer to ReadAnswer, which empties the table and passes it line by line to ParseLine. Items and
 * ReadTime are the state that AcGridCell and SaveToLog later read. The words stay text throughout,
 * with no conversion to numbers.
 */
#include "IpAccounts.h"

#include "base/AppendFile.h"
#include "base/Clock.h"
#include "base/Cp1251.h"
#include "base/DateText.h"
#include "base/FileError.h"
#include "i18n/Translator.h"
#include "log/LogFiles.h"
#include "modem/ModemLink.h"
#include "settings/Settings.h"

#include <QRegularExpression>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace {

void appendBlock(const QString &path, const QByteArray &block)
{
    const int fd = AppendFile::Open(path);
    if (fd < 0)
        throw FileError(path, QString::fromLocal8Bit(std::strerror(errno)));
    const bool written = AppendFile::Write(fd, block);
    // The reason is copied before close, which may overwrite errno, and the throw waits until the
    // descriptor is closed so that it does not leak.
    const QString reason = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    if (!written)
        throw FileError(path, reason);
}

} // namespace

void TIpAccounts::Clear()
{
    Items.clear();
    ReadTime = DateTimeText(Clock::Now());
}

void TIpAccounts::ParseLine(const QString &line)
{
    // Tabs stay inside a word: a tab-separated line is one word and is dropped.
    static const QRegularExpression separators(QStringLiteral("[\r\n ]+"));
    const QStringList words = line.split(separators, Qt::SkipEmptyParts);
    if (words.size() < 4 || !words[0].contains(QLatin1Char('.')))
        return;
    Items.push_back({words[0], words[1], words[2], words[3]});
}

void TIpAccounts::ReadAnswer(const QString &answer, const QString &prompt)
{
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    // Comes before the parsing, which only appends. ReadTime is renewed even when no line of the
    // answer becomes a row.
    Clear();
    for (const QString &raw : answer.split(lineBreaks, Qt::SkipEmptyParts)) {
        const QString line = TrimmedSetting(raw);
        if (line.compare(prompt, Qt::CaseInsensitive) != 0)
            ParseLine(line);
    }
}

void TIpAccounts::SaveToLog(const QString &folder) const
{
    // One reading of the clock serves both the block's heading and the file's month, so they agree
    // even when a save falls on the turn of a month.
    const QDateTime now = Clock::Now();
    const QString crlf = QStringLiteral("\r\n");
    QString block = DateTimeText(now) + crlf;
    if (Items.empty()) {
        block += Msg(Msgs::NoIpAccountData) + crlf;
    } else {
        const QString mark = QStringLiteral("**** ");
        const QString gap = QStringLiteral("   ");
        // The heading holds the time of saving; this marked line holds the time the rows were
        // read.
        block += mark + ReadTime + crlf;
        for (const SIpAcc &row : Items)
            block += mark + row.Ip + gap + row.Out + gap + row.In + gap + row.Time + crlf;
    }
    appendBlock(folder + MonthlyLogName(QStringLiteral("IPAccount"), now.date()), ToAnsi(block));
}

bool ReadIpAccounts(ModemLink &modem, TIpAccounts &accounts)
{
    modem.RunCommand(QString::fromLatin1(IpAccountStatusCommand), true);
    accounts.ReadAnswer(modem.StrippedAnswer(), modem.Prompt());
    return accounts.Count() > 0;
}

void ClearIpAccounts(ModemLink &modem)
{
    modem.RunCommand(QString::fromLatin1(IpAccountClearCommand), true);
}

IpAccountCell AcGridCell(const TIpAccounts &accounts, int column, int row)
{
    static constexpr MessageText headers[] = {Msgs::IpAccountIP, Msgs::IpAccountOut, Msgs::IpAccountIn,
                                              Msgs::IpAccountTime};
    // Must come first, since the column indexes both headers and fields.
    if (column < 0 || column > 3)
        return {};
    if (row == 0)
        return {Msg(headers[column])};
    // Tested before the row range, so that rows the grid still has from an earlier read show "?"
    // instead of blanks.
    if (accounts.Items.empty())
        return {QStringLiteral("?")};
    if (row < 0 || row > accounts.Count())
        return {};
    // Grid row 1 is Items[0], as row 0 is the header.
    const SIpAcc &item = accounts.Items[std::size_t(row - 1)];
    const QString *const fields[] = {&item.Ip, &item.Out, &item.In, &item.Time};
    return {*fields[column], column == 0 ? Qt::Alignment(Qt::AlignLeft) : Qt::Alignment(Qt::AlignRight)};
}
