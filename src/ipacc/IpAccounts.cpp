#include "IpAccounts.h"

#include "base/AppendFile.h"
#include "base/Clock.h"
#include "base/Cp1251.h"
#include "base/DateText.h"
#include "base/FileError.h"
#include "i18n/Translator.h"
#include "log/LogFiles.h"
#include "modem/Ar7Shell.h"
#include "modem/ModemLink.h"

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

void TIpAccounts::ReadAnswer(const QString &answer, const QString &prompt)
{
    Clear();
    Items = ParseIpAccountAnswer(answer, prompt);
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
    modem.RunCommand(Ar7Shell::IpAccountStatus, true);
    accounts.ReadAnswer(modem.StrippedAnswer(), modem.Prompt());
    return accounts.Count() > 0;
}

void ClearIpAccounts(ModemLink &modem)
{
    modem.RunCommand(Ar7Shell::IpAccountClear, true);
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
