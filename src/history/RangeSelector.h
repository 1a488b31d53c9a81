#pragma once

#include "PlotRange.h"

#include <QObject>
#include <QTimer>
#include <QVector>

class QBoxLayout;
class QDateTimeEdit;
class QToolButton;
class QWidget;

// The range a page of the history shows and when to read it. Buttons choose the last hours or
// days, two date-time edits a range of the user's; a stored record reads again while the range
// reaches now. Nothing is read while the sheet is out of view: it is read once it comes into view.
class RangeSelector final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RangeSelector)
public:
    static constexpr int ControlHeight = 21; // of the row's buttons and edits

    // Builds a button for each of spans and the two edits into row; their component names begin
    // with prefix ("Range24h", "From", "To" follow). owner: the window whose component list the
    // translator walks.
    RangeSelector(QWidget *sheet, QObject *owner, QBoxLayout *row, const QString &prefix,
                  const QVector<PlotRange::Span> &spans);

    const PlotRange &Range() const { return m_range; }
    qint64 From() const; // of the range at the present time
    qint64 To() const;
    bool HasRead() const { return m_readOnce; }

    void ShowLast(PlotRange::Span span);      // one of the fixed ranges up to now
    void ShowBetween(qint64 from, qint64 to); // a range of the user's
    // A record was stored: reads the range again if it reaches now and the sheet is in view
    // (otherwise when it comes into view).
    void Refresh();
    // What was read no longer fits: reads again if the sheet is in view, otherwise when it is next.
    void ReadAgain();
    // Narrower than the style's hints where the row needs it: the texts themselves stay whole.
    void FitTexts();

    QToolButton *Button(PlotRange::Span span) const; // nullptr where the row has none
    QDateTimeEdit *FromEdit = nullptr, *ToEdit = nullptr;

signals:
    void RangeChosen();                   // a range chosen, not the one shown read again
    void ReadDue(qint64 from, qint64 to); // read and show this range now
    void TextsDue();                      // the language may have changed: compose the texts again

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QDateTimeEdit *edit(QObject *owner, QBoxLayout *row, const QString &name, const QString &hint);
    void read();
    void showSelection(qint64 from, qint64 to);
    void sheetShown();
    void applyEdits();

    QWidget *m_sheet;
    QVector<std::pair<PlotRange::Span, QToolButton *>> m_buttons;
    PlotRange m_range = PlotRange::Last(PlotRange::Span::Hours24);
    bool m_stale = true; // read when next in view
    bool m_readOnce = false;
    QObject *m_watchedWindow = nullptr;
    QTimer m_editsSettle; // the edits' range applies once the user paused
};
