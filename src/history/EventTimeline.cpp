/*
 * Turns history events into texts: kind names, filter choices, one-line descriptions and the cells
 * of a table model. One table of kinds supplies both the names and the filter, and its order ties
 * EventFilterTexts to EventFilterKinds. EventTable holds the events and composes a cell's text
 * when a view asks for it, so after a language change UpdateTexts only has to announce the headers
 * and the translated cells.
 */
#include "EventTimeline.h"

#include "RangeSummary.h"
#include "base/DateText.h"
#include "i18n/Translator.h"
#include "linedata/FigureText.h"

#include <QDateTime>
#include <array>

namespace {

struct KindText {
    EventKind kind;
    // Refers to the message instead of holding a text, so each use goes through Msg anew.
    const MessageText &text;
};

// Every kind, in the filter's order.
const std::array<KindText, 16> kindTexts{{
    {EventKind::ProgramStarted, Msgs::EventKindProgramStarted},
    {EventKind::ProgramStopped, Msgs::EventKindProgramStopped},
    {EventKind::ModemReachable, Msgs::EventKindModemReachable},
    {EventKind::ModemUnreachable, Msgs::EventKindModemUnreachable},
    {EventKind::LoggedIn, Msgs::EventKindLoggedIn},
    {EventKind::LoginFailed, Msgs::EventKindLoginFailed},
    {EventKind::PppUp, Msgs::EventKindPppUp},
    {EventKind::PppDown, Msgs::EventKindPppDown},
    {EventKind::WanAddressChanged, Msgs::EventKindWanAddressChanged},
    {EventKind::Resync, Msgs::EventKindResync},
    {EventKind::DynDnsAnswer, Msgs::EventKindDynDnsAnswer},
    {EventKind::AlarmRaised, Msgs::EventKindAlarmRaised},
    {EventKind::AlarmCleared, Msgs::EventKindAlarmCleared},
    {EventKind::CountersRestarted, Msgs::EventKindCountersRestarted},
    {EventKind::ClockChanged, Msgs::EventKindClockChanged},
    {EventKind::LineTrained, Msgs::EventKindLineTrained},
}};

} // namespace

QString EventKindText(EventKind kind)
{
    for (const KindText &entry : kindTexts)
        if (entry.kind == kind)
            return Msg(entry.text);
    // A kind without a row in the table still gets a text.
    return EventKindName(kind);
}

QStringList EventFilterTexts()
{
    QStringList texts{Msg(Msgs::EventsAllKinds)};
    for (const KindText &entry : kindTexts)
        texts << Msg(entry.text);
    return texts;
}

QList<EventKind> EventFilterKinds(int choice)
{
    // Choice 0 is the entry for all kinds, so index n of the table is choice n + 1; choice 16
    // gives LineTrained. A choice outside the list gives an empty list, as 0 does.
    if (choice <= 0 || choice > int(kindTexts.size()))
        return {};
    return {kindTexts[size_t(choice - 1)].kind};
}

QString DatedMomentText(qint64 time)
{
    const QDateTime moment = QDateTime::fromSecsSinceEpoch(time);
    return DateText(moment.date()) + QLatin1Char(' ') + HourMinuteText(moment.time());
}

// maxChars counts UTF-16 units and the ellipsis comes on top: with 5, "abcdef" becomes "abcde"
// plus the ellipsis, while "abcde" stays as it is.
QString EventLineText(const QString &text, int maxChars)
{
    QString line;
    line.reserve(std::min(text.size(), qsizetype(maxChars) + 1));
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A surrogate pair is kept or cut as a whole, so no half character is left before the
        // ellipsis.
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const int width = pair ? 2 : 1;
        if (line.size() + width > maxChars) {
            line += QChar(0x2026);
            break;
        }
        const char32_t code = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        // Control characters such as a newline, and lone surrogates, become a space, which keeps
        // the event on one line.
        if (QChar::isPrint(code))
            line += text.mid(i, width);
        else
            line += QLatin1Char(' ');
        i += width - 1;
    }
    return line;
}

void EventTable::SetEvents(QVector<HistoryEvent> events)
{
    // The events are replaced between the two calls because the number of rows may change.
    beginResetModel();
    m_events = std::move(events);
    endResetModel();
}

void EventTable::UpdateTexts()
{
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    // The text column is left out: it shows the event's stored text. An empty table has no last
    // row to name, hence the check.
    if (!m_events.isEmpty())
        emit dataChanged(index(0, TimeColumn), index(rowCount() - 1, KindColumn));
}

int EventTable::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_events.size());
}

int EventTable::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant EventTable::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_events.size())
        return {};
    const HistoryEvent &event = m_events[index.row()];
    switch (index.column()) {
    case TimeColumn:
        return DatedMomentText(event.time);
    case KindColumn:
        return EventKindText(event.kind);
    case TextColumn:
        // Cut for display only; the stored event keeps its full text.
        return EventLineText(event.text, MaxTextChars);
    default:
        return {};
    }
}

QVariant EventTable::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case TimeColumn:
        return Msg(Msgs::EventsTimeColumn);
    case KindColumn:
        return Msg(Msgs::EventsKindColumn);
    case TextColumn:
        return Msg(Msgs::EventsTextColumn);
    default:
        return {};
    }
}
