/*
 * Shows a fixed grid of character cells and ties the connection to the screen model. Received
 * bytes pass through received into m_screen, whose Output goes back to the connection and whose
 * change signals repaint the cells concerned. Keys go to m_screen, while mouse drags set a cell
 * range that is painted in swapped colours and can be copied. Changes also drop the cached reading
 * and start a timer, after which screen readers are told the difference from what they last heard.
 * Painting and hit testing share the cell size set by SetTerminalFont.
 */
#include "TerminalWidget.h"

#include "TerminalAccessible.h"
#include "base/Cp1251.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int DefaultPointSize = 12;
constexpr int LargestPointSize = 72; // a larger size from the settings file would not fit any screen
constexpr int TellDelayMs = 100;     // screen readers hear a burst of output as one change

} // namespace

TTnEmulVT::TTnEmulVT(QWidget *parent) : QFrame(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    // Qt no longer clears the background before painting, so paintEvent has to fill the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::IBeamCursor);
    SetTerminalFont(TerminalFont(QStringLiteral("Terminal"), DefaultPointSize));

    connect(&m_connection, &TTelnetConnection::SessionConnected, this, &TTnEmulVT::SessionConnected);
    connect(&m_connection, &TTelnetConnection::SessionClosed, this, &TTnEmulVT::SessionClosed);
    connect(&m_connection, &TTelnetConnection::DataAvailable, this, &TTnEmulVT::received);
    connect(&m_screen, &TVtScreen::Output, &m_connection, &TTelnetConnection::Send);
    connect(&m_screen, &TVtScreen::Damaged, this, &TTnEmulVT::updateCells);
    connect(&m_screen, &TVtScreen::CursorMoved, this, [this](const QPoint &from, const QPoint &to) {
        updateCells(QRect(from, QSize(2, 1))); // a wide character under the cursor covers two cells
        updateCells(QRect(to, QSize(2, 1)));
    });
    connect(&m_screen, &TVtScreen::Bell, this, &QApplication::beep);

    TerminalAccessible::Install();
    m_tellTimer.setSingleShot(true);
    m_tellTimer.setInterval(TellDelayMs);
    connect(&m_screen, &TVtScreen::Damaged, this, &TTnEmulVT::screenChanged);
    connect(&m_screen, &TVtScreen::CursorMoved, this, &TTnEmulVT::screenChanged);
    connect(&m_tellTimer, &QTimer::timeout, this, &TTnEmulVT::tellScreenReaders);
}

QFont TTnEmulVT::TerminalFont(const QString &family, int pointSize)
{
    // Zero and negative sizes become 12, and 100 becomes 72.
    const int size = pointSize > 0 ? std::min(pointSize, LargestPointSize) : DefaultPointSize;
    // A missing family is replaced by the system's fixed-width font here, as Qt's own substitute
    // might be proportional and not suit the grid.
    QFont font = QFontDatabase::families().contains(family, Qt::CaseInsensitive)
                     ? QFont(family)
                     : QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSize(size);
    font.setStyleHint(QFont::TypeWriter);
    font.setKerning(false);
    return font;
}

void TTnEmulVT::SetTerminalFont(const QFont &font)
{
    m_font = font;
    const QFontMetrics metrics(font);
    // The widest of the usual letters, so that no character runs into its neighbour.
    m_cellWidth = std::max({metrics.horizontalAdvance(QLatin1Char('M')), metrics.horizontalAdvance(QLatin1Char('W')),
                            metrics.horizontalAdvance(QChar(0x0416)), 1});
    // Neither cell dimension may be 0, because CellAt and paintEvent divide by them.
    m_cellHeight = std::max(metrics.height(), 1);
    m_ascent = metrics.ascent();
    updateGeometry();
    update();
}

void TTnEmulVT::Connect()
{
    // The selection is a pair of cell positions, which would mean nothing on the cleared screen.
    m_hasSelection = false;
    m_screen.Reset();
    // toUShort gives 0 for text that is not a number or exceeds 65535, so such a port is passed on
    // as 0.
    m_connection.Connect(HostName, Port.trimmed().toUShort());
}

void TTnEmulVT::Disconnect()
{
    m_connection.Disconnect();
}

void TTnEmulVT::SendStr(const QString &text)
{
    m_connection.Send(ToAnsi(text));
}

void TTnEmulVT::CopyToClipBoard()
{
    // Without a selection the whole screen is copied.
    QApplication::clipboard()->setText(m_hasSelection ? m_screen.Text(m_selectionFrom, m_selectionTo)
                                                      : m_screen.ScreenText());
}

void TTnEmulVT::received(const QByteArray &chunk)
{
    // Listeners get the raw bytes first, so during this signal the screen still shows the state
    // before the chunk.
    emit DataAvailable(chunk);
    m_screen.Input(chunk);
}

const TScreenReading &TTnEmulVT::Reading() const
{
    // Built on demand and kept until the next change. The returned reference is good only until
    // screenChanged resets it.
    if (!m_reading)
        m_reading = m_screen.Reading();
    return *m_reading;
}

void TTnEmulVT::screenChanged()
{
    // The cache is dropped even when no screen reader is active, since Reading() can be called at
    // any time.
    m_reading.reset();
    // A running timer is not restarted; otherwise steady output would put the announcement off
    // until it stopped.
    if (QAccessible::isActive() && !m_tellTimer.isActive())
        m_tellTimer.start();
}

void TTnEmulVT::tellScreenReaders()
{
    const TScreenReading &now = Reading();
    // The comparison is with the text last announced, not the previous screen state, so changes
    // that undo each other within the delay are not reported.
    if (const TTextChange change = ChangeBetween(m_told.text, now.text); !change.IsEmpty()) {
        QAccessibleTextUpdateEvent update(this, change.position, change.removed, change.inserted);
        QAccessible::updateAccessibility(&update);
    }
    if (now.cursor != m_told.cursor) {
        QAccessibleTextCursorEvent cursor(this, now.cursor);
        QAccessible::updateAccessibility(&cursor);
    }
    // Stored last, as both comparisons above need the old values.
    m_told = now;
}

QSize TTnEmulVT::sizeHint() const
{
    const int frame = 2 * frameWidth();
    return {frame + MarginLeft + TVtScreen::Columns * m_cellWidth + MarginRight,
            frame + MarginTop + TVtScreen::Rows * m_cellHeight + MarginBottom};
}

QSize TTnEmulVT::minimumSizeHint() const
{
    return sizeHint(); // the whole 25 x 80 screen always shows
}

QPoint TTnEmulVT::origin() const
{
    return contentsRect().topLeft() + QPoint(MarginLeft, MarginTop);
}

QRect TTnEmulVT::CellRect(int row, int column, int width) const
{
    return {origin() + QPoint(column * m_cellWidth, row * m_cellHeight), QSize(width * m_cellWidth, m_cellHeight)};
}

QPoint TTnEmulVT::CellAt(QPoint pixel) const
{
    const QPoint at = pixel - origin();
    // Points in the margins or outside the widget go to the nearest edge cell, so a drag may leave
    // the grid. With cells 10 pixels wide, x = 27 is column 2 and x = -25 is column 0.
    return {std::clamp(at.x() / m_cellWidth, 0, TVtScreen::Columns - 1),
            std::clamp(at.y() / m_cellHeight, 0, TVtScreen::Rows - 1)};
}

void TTnEmulVT::updateCells(const QRect &cells)
{
    // Only the position of the first cell is used; the size comes from the cell counts, so one
    // update covers the whole block.
    const QRect first = CellRect(cells.top(), cells.left());
    update(QRect(first.topLeft(), QSize(cells.width() * m_cellWidth, cells.height() * m_cellHeight)));
}

void TTnEmulVT::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    painter.fillRect(event->rect(), TVtScreen::DefaultBackground); // margins and the room beyond the screen
    // Relative to the grid's origin, so it can be negative in the margins, hence the clamping
    // below. QRect's bottom and right are the last pixels inside: with rows 20 pixels high, 35 to
    // 60 touches rows 1 to 3.
    const QRect area = event->rect().translated(-origin());
    const int firstRow = std::max(0, area.top() / m_cellHeight);
    const int lastRow = std::min(TVtScreen::Rows - 1, area.bottom() / m_cellHeight);
    // One column more on the left: the left half of a wide character draws both halves.
    const int firstColumn = std::max(0, area.left() / m_cellWidth - 1);
    const int lastColumn = std::min(TVtScreen::Columns - 1, area.right() / m_cellWidth);
    for (int row = firstRow; row <= lastRow; ++row)
        for (int column = firstColumn; column <= lastColumn; ++column)
            paintCell(painter, row, column);
    // The frame lies outside contentsRect, so the clip would hide it.
    painter.setClipping(false);
    drawFrame(&painter);
}

void TTnEmulVT::paintCell(QPainter &painter, int row, int column)
{
    const TVtCell cell = m_screen.Cell(row, column);
    // The cell to the left has already drawn this half; filling it here would wipe out half of the
    // character.
    if (cell.continuation)
        return;
    // Selection and focused cursor each swap the colours. Where they meet the swaps cancel out, so
    // the cursor still stands out inside a selection.
    QColor fg = cell.fg, bg = cell.bg;
    if (m_hasSelection && TVtScreen::Between(m_selectionFrom, m_selectionTo, row, column))
        std::swap(fg, bg);
    const bool cursorHere = m_screen.CursorVisible() && m_screen.CursorPosition() == QPoint(column, row);
    if (cursorHere && hasFocus())
        std::swap(fg, bg);
    const QRect rect = CellRect(row, column, cell.width);
    painter.fillRect(rect, bg);
    if (!cell.text.isEmpty()) {
        QFont font = m_font;
        font.setBold(cell.bold);
        font.setItalic(cell.italic);
        font.setUnderline(cell.underline);
        painter.setFont(font);
        painter.setPen(fg);
        // drawText takes the baseline, not the top edge, so the ascent is added.
        painter.drawText(QPoint(rect.left(), rect.top() + m_ascent), cell.text);
    }
    if (cursorHere && !hasFocus()) {
        painter.setPen(fg);
        // A one-pixel outline extends one pixel beyond the rectangle's width and height; the
        // adjustment keeps it inside the cell, where the next repaint covers it.
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
    }
}

bool TTnEmulVT::event(QEvent *event)
{
    // Accepting this event makes Qt deliver the key as an ordinary KeyPress instead of triggering
    // a matching shortcut.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept(); // every key belongs to the modem while the terminal has the focus
        return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // QWidget's event handler would use Tab and Backtab to change the focus, so they are
        // passed to keyPressEvent before it sees them.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key); // not a move of the focus
            return true;
        }
    }
    return QFrame::event(event);
}

void TTnEmulVT::keyPressEvent(QKeyEvent *event)
{
    // Keys the screen has no use for take Qt's usual way.
    if (m_screen.Key(event->key(), event->modifiers(), event->text()))
        event->accept();
    else
        QFrame::keyPressEvent(event);
}

void TTnEmulVT::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return QFrame::mousePressEvent(event);
    // Both ends start at the pressed cell, the first being the fixed one. A click without a drag
    // therefore only clears the old selection.
    m_selectionFrom = m_selectionTo = CellAt(event->position().toPoint());
    m_hasSelection = false;
    update();
}

void TTnEmulVT::mouseMoveEvent(QMouseEvent *event)
{
    if (!(event->buttons() & Qt::LeftButton))
        return QFrame::mouseMoveEvent(event);
    const QPoint cell = CellAt(event->position().toPoint());
    // Most moves stay within one cell and need no repaint.
    if (cell == m_selectionTo && m_hasSelection)
        return;
    m_selectionTo = cell;
    // The selection starts once the pointer reaches another cell, and then stays on even if it
    // comes back to the first.
    m_hasSelection = m_hasSelection || cell != m_selectionFrom;
    update();
}

void TTnEmulVT::focusInEvent(QFocusEvent *event)
{
    // The cursor is a filled block with the focus and an outline without it, so its cells are
    // repainted here and in focusOutEvent. Two cells allow for a wide character.
    updateCells(QRect(m_screen.CursorPosition(), QSize(2, 1)));
    QFrame::focusInEvent(event);
}

void TTnEmulVT::focusOutEvent(QFocusEvent *event)
{
    updateCells(QRect(m_screen.CursorPosition(), QSize(2, 1)));
    QFrame::focusOutEvent(event);
}
