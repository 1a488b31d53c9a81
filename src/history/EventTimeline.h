#pragma once

#include "linedata/HistoryEvent.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVector>
#include <functional>

// The events between two moments (UTC seconds, both included) of the given kinds (every kind when
// empty), newest first.
using EventReader = std::function<QVector<HistoryEvent>(qint64 from, qint64 to, const QList<EventKind> &kinds)>;

// A kind's name as the page shows it, in the present language.
QString EventKindText(EventKind kind);

// The kind filter: choice 0 is every kind, choice i > 0 the i-th kind alone.
QStringList EventFilterTexts();
QList<EventKind> EventFilterKinds(int choice);

// A moment with its date, local time to the minute, as the plots' tooltips show it.
QString DatedMomentText(qint64 time);

// A stored text for one line: what is not printable (line breaks, controls, direction marks) as
// blanks, at most maxChars characters and an ellipsis.
QString EventLineText(const QString &text, int maxChars);

// The timeline as the Events page lists it: time, kind and text, in the order read.
class EventTable final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EventTable)
public:
    enum Column { TimeColumn, KindColumn, TextColumn, ColumnCount };
    static constexpr int MaxTextChars = 500; // of a cell; the export writes the whole text

    using QAbstractTableModel::QAbstractTableModel;

    void SetEvents(QVector<HistoryEvent> events);
    const QVector<HistoryEvent> &Events() const { return m_events; }
    // The language changed: the headers and kind names follow.
    void UpdateTexts();

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QVector<HistoryEvent> m_events;
};
