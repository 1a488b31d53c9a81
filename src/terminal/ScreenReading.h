#pragma once

#include <QPoint>
#include <QString>

// The terminal's screen as a screen reader reads it: its lines joined by '\n' and the cursor
// as an offset into that text. One character stands for one cell (the modem's code page has
// neither wide nor combining characters).
struct TScreenReading {
    QString text;
    int cursor = 0;

    int OffsetOf(QPoint cell) const; // x: column, y: row; a cell beyond its line's end: that end
    QPoint CellOf(int offset) const;
};

// What a change of a text replaced: the removed part at position, and what took its place.
struct TTextChange {
    int position = 0;
    QString removed, inserted;

    bool IsEmpty() const { return removed.isEmpty() && inserted.isEmpty(); }
};

// The smallest single replacement that turns before into after.
TTextChange ChangeBetween(const QString &before, const QString &after);
