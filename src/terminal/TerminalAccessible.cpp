/*
 * Presents the terminal control to assistive software as a text. The factory makes the interface
 * for a TTnEmulVT, and questions about text and cursor are answered from the widget's Reading().
 * Pixel questions also use the widget's cell geometry, converted between global and widget
 * coordinates.
 */
#include "TerminalAccessible.h"

#include "TerminalWidget.h"

#include <algorithm>

namespace {

QAccessibleInterface *terminalFactory(const QString &, QObject *object)
{
    auto *terminal = qobject_cast<TTnEmulVT *>(object);
    // Null for other objects lets Qt go on to its other factories.
    return terminal ? new TerminalAccessible(terminal) : nullptr;
}

} // namespace

TerminalAccessible::TerminalAccessible(TTnEmulVT *terminal) : QAccessibleWidget(terminal, QAccessible::Terminal) {}

void TerminalAccessible::Install()
{
    QAccessible::installFactory(&terminalFactory);
}

TTnEmulVT *TerminalAccessible::terminal() const
{
    // The cast holds because the constructor takes nothing but a TTnEmulVT.
    return static_cast<TTnEmulVT *>(widget());
}

void *TerminalAccessible::interface_cast(QAccessible::InterfaceType type)
{
    // The text interface is a second base class with its own address, so the cast must happen
    // before the pointer becomes void.
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface *>(this);
    return QAccessibleWidget::interface_cast(type);
}

QAccessible::State TerminalAccessible::state() const
{
    QAccessible::State state = QAccessibleWidget::state();
    state.readOnly = true; // what is typed goes to the modem, not into this text
    state.multiLine = true;
    return state;
}

void TerminalAccessible::selection(int, int *startOffset, int *endOffset) const
{
    *startOffset = *endOffset = 0;
}

int TerminalAccessible::cursorPosition() const
{
    return terminal()->Reading().cursor;
}

QString TerminalAccessible::text(int startOffset, int endOffset) const
{
    const QString &all = terminal()->Reading().text;
    // A negative or too large end means the end of the text. The start is then clamped to that
    // end, so a reversed range such as 7 to 3 gives an empty string.
    if (endOffset < 0 || endOffset > all.size())
        endOffset = int(all.size());
    startOffset = std::clamp(startOffset, 0, endOffset);
    return all.mid(startOffset, endOffset - startOffset);
}

int TerminalAccessible::characterCount() const
{
    return int(terminal()->Reading().text.size());
}

QRect TerminalAccessible::characterRect(int offset) const
{
    const QPoint cell = terminal()->Reading().CellOf(offset);
    const QRect rect = terminal()->CellRect(cell.y(), cell.x());
    return QRect(terminal()->mapToGlobal(rect.topLeft()), rect.size());
}

int TerminalAccessible::offsetAtPoint(const QPoint &point) const
{
    const QPoint local = terminal()->mapFromGlobal(point);
    // CellAt clamps to the nearest cell, so without this test a point outside would seem to hit a
    // character.
    if (!terminal()->contentsRect().contains(local))
        return -1;
    return terminal()->Reading().OffsetOf(terminal()->CellAt(local));
}

QString TerminalAccessible::attributes(int offset, int *startOffset, int *endOffset) const
{
    Q_UNUSED(offset)
    *startOffset = 0;
    *endOffset = characterCount();
    // The whole text counts as one run without attributes, whatever the offset.
    return {};
}
