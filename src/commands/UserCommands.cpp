#include "UserCommands.h"

#include "i18n/Translator.h"
#include "log/LogFiles.h"
#include "modem/Ar7Shell.h"
#include "modem/ModemLink.h"
#include "settings/Settings.h"

#include <QRegularExpression>

namespace {

bool isWord(const QString &piece, const QString &word)
{
    return piece.compare(word, Qt::CaseInsensitive) == 0;
}

} // namespace

QStringList SplitCommandList(const QString &text)
{
    // Escaped semicolons are hidden before the split: "a\;b;c" gives two pieces, and
    // RunUserCommand puts the ";" back just before sending.
    QString held = text;
    held.replace(QStringLiteral("\\;"), QString(CommandPlaceholder));
    QStringList pieces;
    for (const QString &piece : held.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        pieces << TrimmedSetting(piece);
    return pieces;
}

bool HasCommandText(const QString &text)
{
    return !TrimmedSetting(text).isEmpty();
}

CommandButtonLook CommandButtonFor(const QString &commands, const QString &name)
{
    if (commands.isEmpty())
        return {};
    return {true, name.isEmpty() ? commands : name};
}

TUserCommands::TUserCommands(ModemLink &modem, LineSink show) : m_modem(modem), m_show(std::move(show)) {}

void TUserCommands::RunUserCommands(const QString &text)
{
    for (const QString &piece : SplitCommandList(text)) {
        if (isWord(piece, Ar7Shell::Exit)) {
            m_show({piece + QLatin1Char(' ') + Msg(Msgs::IllegalCommand)});
            continue;
        }
        RunUserCommand(piece);
        if (isWord(piece, Ar7Shell::Reboot))
            return;
    }
}

void TUserCommands::RunUserCommand(const QString &command)
{
    if (!m_modem.WorkerConnected()) {
        const QString message = Msg(Msgs::NoConnectionCommands);
        m_modem.CountLostConnection(message);
        m_show({message});
        return;
    }
    m_modem.SendLine(QString(command).replace(CommandPlaceholder, QLatin1Char(';')));
    const bool prompted = m_modem.WaitForPrompt() != 0;
    const QString answer = m_modem.StrippedAnswer();
    if (!prompted) {
        // The partial answer keeps its own lines, empty ones included.
        static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
        // The pattern tries CR LF first, so the pair counts as one break. This path returns
        // without writing the commands log.
        m_show((Msg(Msgs::Unrecognized) + answer).split(lineBreak));
        return;
    }
    static const QRegularExpression lineBreaks(QStringLiteral("[\r\n]+"));
    QStringList lines;
    for (const QString &raw : answer.split(lineBreaks, Qt::SkipEmptyParts)) {
        const QString line = TrimmedSetting(raw);
        // Lines holding nothing but the prompt are not shown.
        if (line.compare(m_modem.Prompt(), Qt::CaseInsensitive) != 0)
            lines << line;
    }
    m_show(lines);
    // The log gets the answer unsplit, prompt lines included.
    WriteCommandLog(answer);
}
