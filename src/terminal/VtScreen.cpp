/*
 * Joins the modem's Windows-1251 byte stream to libvterm, which keeps the screen. Received bytes
 * become UTF-8, pass the CSI guard and enter libvterm, whose callbacks copy the cursor and screen
 * properties into members and emit signals for the view. Keys go the other way: libvterm, or a
 * control byte made here, yields bytes that leave through the Output signal. The text functions
 * read the screen back cell by cell through Cell.
 */
#include "VtScreen.h"

#include "base/Cp1251.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {
// The code page's one undefined byte (0x98) decodes to a C1 control, which libvterm in UTF-8
// mode takes as text of width -1 and moves the cursor off the screen: show it as U+FFFD.
QString withoutC1Controls(QString text)
{
    // The range stops before U+00A0: the no-break space is ordinary text and stays. Replacing one
    // character by one keeps the length.
    for (QChar &c : text)
        if (c.unicode() >= 0x80 && c.unicode() < 0xa0)
            c = QChar::ReplacementCharacter;
    return text;
}

constexpr uint32_t Continuation = 0xFFFFFFFF; // libvterm's mark for the right half of a wide character

VTermModifier vtermModifiers(Qt::KeyboardModifiers modifiers)
{
    int mod = VTERM_MOD_NONE;
    if (modifiers & Qt::ShiftModifier)
        mod |= VTERM_MOD_SHIFT;
    if (modifiers & Qt::AltModifier)
        mod |= VTERM_MOD_ALT;
    if (modifiers & Qt::ControlModifier)
        mod |= VTERM_MOD_CTRL;
    return VTermModifier(mod);
}

VTermKey vtermKey(int key)
{
    static const std::array<std::pair<int, VTermKey>, 16> keys{{
        {Qt::Key_Return, VTERM_KEY_ENTER},
        {Qt::Key_Enter, VTERM_KEY_ENTER},
        {Qt::Key_Tab, VTERM_KEY_TAB},
        {Qt::Key_Backtab, VTERM_KEY_TAB},
        {Qt::Key_Backspace, VTERM_KEY_BACKSPACE},
        {Qt::Key_Escape, VTERM_KEY_ESCAPE},
        {Qt::Key_Up, VTERM_KEY_UP},
        {Qt::Key_Down, VTERM_KEY_DOWN},
        {Qt::Key_Left, VTERM_KEY_LEFT},
        {Qt::Key_Right, VTERM_KEY_RIGHT},
        {Qt::Key_Insert, VTERM_KEY_INS},
        {Qt::Key_Delete, VTERM_KEY_DEL},
        {Qt::Key_Home, VTERM_KEY_HOME},
        {Qt::Key_End, VTERM_KEY_END},
        {Qt::Key_PageUp, VTERM_KEY_PAGEUP},
        {Qt::Key_PageDown, VTERM_KEY_PAGEDOWN},
    }};
    // Function keys are numbered from 1: for F5 the difference is 4, which gives
    // VTERM_KEY_FUNCTION(5).
    if (key >= Qt::Key_F1 && key <= Qt::Key_F12)
        return VTermKey(VTERM_KEY_FUNCTION(key - Qt::Key_F1 + 1));
    for (const auto &[qtKey, vtKey] : keys)
        if (qtKey == key)
            return vtKey;
    return VTERM_KEY_NONE;
}

// Ctrl with a letter or one of @[\]^_ and space: the C0 control byte, as on a VT100.
int controlByte(int key)
{
    // The low five bits make the control byte: C is 0x43 and gives 0x03, [ is 0x5B and gives 0x1B
    // (escape).
    if (key >= Qt::Key_A && key <= Qt::Key_Z)
        return key & 0x1f;
    switch (key) {
    case Qt::Key_At:
    case Qt::Key_Space:
        return 0;
    case Qt::Key_BracketLeft:
    case Qt::Key_Backslash:
    case Qt::Key_BracketRight:
    case Qt::Key_AsciiCircum:
    case Qt::Key_Underscore:
        return key & 0x1f;
    default:
        // Not 0, which is itself a valid control byte.
        return -1;
    }
}

} // namespace

TVtScreen::TVtScreen(QObject *parent) : QObject(parent), m_vterm(vterm_new(Rows, Columns))
{
    vterm_set_utf8(m_vterm, 1);
    vterm_output_set_callback(m_vterm, &TVtScreen::output, this);
    m_screen = vterm_obtain_screen(m_vterm);
    // Set before the reset below, so that what the reset reports already reaches the members.
    vterm_screen_set_callbacks(m_screen, callbacks(), this);
    // Damage is gathered into one rectangle and held back, so whoever writes to libvterm must
    // flush it afterwards.
    vterm_screen_set_damage_merge(m_screen, VTERM_DAMAGE_SCREEN);
    vterm_screen_reset(m_screen, 1);
}

TVtScreen::~TVtScreen()
{
    // Frees the screen too: m_screen belongs to m_vterm.
    vterm_free(m_vterm);
}

void TVtScreen::Reset()
{
    m_reverseScreen = false;
    m_cursorVisible = true;
    // A session cut off inside a sequence must not swallow the next one's first bytes: CAN
    // ends whatever libvterm's parser was in.
    m_csiGuard = TCsiGuard();
    vterm_input_write(m_vterm, "\x18", 1);
    vterm_screen_reset(m_screen, 1);
    vterm_screen_flush_damage(m_screen);
    // Has the view repaint every cell, whatever damage libvterm reported itself.
    emit Damaged(QRect(0, 0, Columns, Rows));
}

// Windows-1251 has one byte per character, so a chunk can't split one and is decoded on its own.
// Byte 0xC0 becomes U+0410 and goes to libvterm as the two bytes D0 90.
void TVtScreen::Input(const QByteArray &ansiBytes)
{
    // libvterm reads UTF-8; escape sequences are ASCII and pass unchanged.
    const QByteArray utf8 = m_csiGuard.Filter(withoutC1Controls(FromAnsi(ansiBytes)).toUtf8());
    vterm_input_write(m_vterm, utf8.constData(), size_t(utf8.size()));
    // Without this the merged damage would wait inside libvterm and the view would not learn of
    // the change.
    vterm_screen_flush_damage(m_screen);
}

bool TVtScreen::Key(int key, Qt::KeyboardModifiers modifiers, const QString &text)
{
    const VTermModifier mod = vtermModifiers(modifiers);
    // Named keys come first, since Enter, Tab and Escape may also carry a text. Backtab is Tab
    // with Shift, which is added in case the modifiers lack it.
    if (const VTermKey vtKey = vtermKey(key); vtKey != VTERM_KEY_NONE) {
        vterm_keyboard_key(m_vterm, vtKey, key == Qt::Key_Backtab ? VTermModifier(mod | VTERM_MOD_SHIFT) : mod);
        return true;
    }
    if (modifiers & Qt::ControlModifier) {
        const int control = controlByte(key);
        if (control < 0)
            return false;
        // Alt puts an escape in front: Ctrl+Alt+C sends 1B 03. Ctrl+Space sends a single zero
        // byte, which still counts as one byte for emitBytes.
        emitBytes(QByteArray(modifiers & Qt::AltModifier ? "\x1b" : "") + char(control));
        return true;
    }
    if (text.isEmpty() || !text.at(0).isPrint())
        return false;
    // Shift is already part of the typed character, and Ctrl was dealt with above.
    const VTermModifier alt = VTermModifier(mod & VTERM_MOD_ALT);
    // Goes by code points, so a surrogate pair reaches libvterm as one character.
    for (const char32_t c : text.toUcs4())
        vterm_keyboard_unichar(m_vterm, uint32_t(c), alt);
    return true;
}

TVtCell TVtScreen::Cell(int row, int column) const
{
    TVtCell cell;
    VTermScreenCell vc{};
    // A position off the screen gives a blank cell with invalid colours.
    if (!vterm_screen_get_cell(m_screen, VTermPos{row, column}, &vc))
        return cell;
    if (vc.chars[0] == Continuation) {
        cell.continuation = true;
    } else {
        // A cell holds a base character and its combining marks, ended by a zero unless the array
        // is full.
        for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && vc.chars[i]; ++i)
            cell.text += QString::fromUcs4(reinterpret_cast<const char32_t *>(&vc.chars[i]), 1);
    }
    cell.width = std::max(1, int(vc.width));
    cell.bold = vc.attrs.bold;
    cell.underline = vc.attrs.underline != VTERM_UNDERLINE_OFF;
    cell.italic = vc.attrs.italic;
    cell.reverse = vc.attrs.reverse;
    cell.fg = rgb(vc.fg, true);
    cell.bg = rgb(vc.bg, false);
    if (cell.reverse != m_reverseScreen)
        std::swap(cell.fg, cell.bg);
    return cell;
}

QColor TVtScreen::rgb(VTermColor colour, bool foreground) const
{
    // The defaults are tested before the conversion, which drops the default mark. The colour is a
    // copy, so converting it in place leaves the caller's value alone.
    if (foreground && VTERM_COLOR_IS_DEFAULT_FG(&colour))
        return DefaultForeground;
    if (!foreground && VTERM_COLOR_IS_DEFAULT_BG(&colour))
        return DefaultBackground;
    vterm_screen_convert_color_to_rgb(m_screen, &colour);
    return QColor(colour.rgb.red, colour.rgb.green, colour.rgb.blue);
}

bool TVtScreen::Between(QPoint from, QPoint to, int row, int column)
{
    // Pairs compare the row first, then the column, which is reading order. A selection dragged
    // backwards is turned round; from column 70 of row 2 to column 5 of row 3, row 2 column 75 is
    // inside and row 3 column 6 is not.
    if (std::pair(to.y(), to.x()) < std::pair(from.y(), from.x()))
        std::swap(from, to);
    const auto at = std::pair(row, column);
    return std::pair(from.y(), from.x()) <= at && at <= std::pair(to.y(), to.x());
}

// Gives an empty string when to is less than from; Reading relies on this for a cursor in column
// 0.
QString TVtScreen::cellsText(int row, int from, int to) const
{
    QString line;
    for (int column = from; column <= to; ++column) {
        const TVtCell cell = Cell(row, column);
        if (!cell.continuation)
            line += cell.text.isEmpty() ? QStringLiteral(" ") : cell.text;
    }
    return line;
}

QString TVtScreen::lineText(int row, int from, int to) const
{
    QString line = cellsText(row, from, to);
    while (line.endsWith(QLatin1Char(' ')))
        line.chop(1);
    return line;
}

QString TVtScreen::Text(QPoint from, QPoint to) const
{
    if (std::pair(to.y(), to.x()) < std::pair(from.y(), from.x()))
        std::swap(from, to);
    QStringList lines;
    // Only the first and last rows are cut: from column 10 of row 2 to column 5 of row 4 takes 10
    // to 79, then the whole of row 3, then 0 to 5.
    for (int row = std::max(0, from.y()); row <= std::min(Rows - 1, to.y()); ++row)
        lines << lineText(row, row == from.y() ? from.x() : 0, row == to.y() ? to.x() : Columns - 1);
    return lines.join(QLatin1Char('\n'));
}

QString TVtScreen::ScreenText() const
{
    QString text = Text(QPoint(0, 0), QPoint(Columns - 1, Rows - 1));
    // Drops the empty rows at the bottom; those between lines of text stay.
    while (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return text;
}

TScreenReading TVtScreen::Reading() const
{
    const int cursorRow = std::clamp(m_cursor.y(), 0, Rows - 1);
    QStringList lines;
    for (int row = 0; row < Rows; ++row)
        lines << lineText(row, 0, Columns - 1);
    const QString beforeCursor = cellsText(cursorRow, 0, std::clamp(m_cursor.x(), 0, Columns) - 1);
    // With the cursor at column 7 after "login: ", the trimmed line has 6 characters and this one
    // 7, so the blank is kept. A longer trimmed line has text beyond the cursor and stays.
    if (beforeCursor.size() > lines.at(cursorRow).size())
        lines[cursorRow] = beforeCursor;
    while (lines.size() > cursorRow + 1 && lines.constLast().isEmpty())
        lines.removeLast();
    TScreenReading reading;
    reading.text = lines.join(QLatin1Char('\n'));
    // The offset counts characters of the string, not columns: a wide character takes two columns,
    // and combining marks take none.
    reading.cursor = reading.OffsetOf(QPoint(int(beforeCursor.size()), cursorRow));
    return reading;
}

void TVtScreen::emitBytes(const QByteArray &bytes)
{
    if (!bytes.isEmpty())
        emit Output(bytes);
}

int TVtScreen::damage(VTermRect rect, void *user)
{
    // libvterm's end row and column are exclusive, so the differences are the width and height:
    // columns 10 to 15 give a width of 5.
    emit static_cast<TVtScreen *>(user)->Damaged(
        QRect(rect.start_col, rect.start_row, rect.end_col - rect.start_col, rect.end_row - rect.start_row));
    return 1;
}

int TVtScreen::moveCursor(VTermPos pos, VTermPos oldPos, int visible, void *user)
{
    auto *self = static_cast<TVtScreen *>(user);
    self->m_cursor = QPoint(pos.col, pos.row);
    self->m_cursorVisible = visible;
    emit self->CursorMoved(QPoint(oldPos.col, oldPos.row), self->m_cursor);
    return 1;
}

int TVtScreen::setTermProp(VTermProp prop, VTermValue *value, void *user)
{
    auto *self = static_cast<TVtScreen *>(user);
    switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
        self->m_cursorVisible = value->boolean;
        // The cursor has not moved; the signal with equal positions tells the view to draw its
        // cell again.
        emit self->CursorMoved(self->m_cursor, self->m_cursor);
        return 1;
    case VTERM_PROP_REVERSE:
        self->m_reverseScreen = value->boolean;
        emit self->Damaged(QRect(0, 0, Columns, Rows));
        return 1;
    default:
        return 0; // the window's caption is not the modem's to set
    }
}

int TVtScreen::bell(void *user)
{
    emit static_cast<TVtScreen *>(user)->Bell();
    return 1;
}

void TVtScreen::output(const char *bytes, size_t length, void *user)
{
    // The decoder is a member so that a character split between two calls is completed by the
    // second. libvterm's answers to the modem's queries come this way too.
    auto *self = static_cast<TVtScreen *>(user);
    // libvterm writes typed characters as UTF-8; the modem reads Windows-1251.
    self->emitBytes(ToAnsi(self->m_fromUtf8(QByteArrayView(bytes, qsizetype(length)))));
}

const VTermScreenCallbacks *TVtScreen::callbacks()
{
    // libvterm keeps the pointer: the table lives as long as the program.
    static const VTermScreenCallbacks table = [] {
        // Callbacks left null are skipped by libvterm.
        VTermScreenCallbacks c{};
        c.damage = &TVtScreen::damage;
        c.movecursor = &TVtScreen::moveCursor;
        c.settermprop = &TVtScreen::setTermProp;
        c.bell = &TVtScreen::bell;
        return c;
    }();
    return &table;
}
