#pragma once

#include "CsiGuard.h"
#include "ScreenReading.h"
#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringDecoder>
#include <vterm.h>

// One screen cell as it is to be drawn: colours already resolved (reverse video applied).
struct TVtCell {
    QString text;              // empty: a blank cell
    int width = 1;             // 2: a wide character, the next cell is its continuation
    bool continuation = false; // the right half of a wide character
    QColor fg, bg;
    bool bold = false, underline = false, italic = false, reverse = false;
};

// The VT screen of the terminal: libvterm fed with the modem's Windows-1251 bytes, keys turned
// into the bytes the modem expects.
class TVtScreen final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TVtScreen)
public:
    static constexpr int Rows = 25, Columns = 80;
    static inline const QColor DefaultForeground{0, 0, 0};
    static inline const QColor DefaultBackground{255, 255, 255};

    explicit TVtScreen(QObject *parent = nullptr);
    ~TVtScreen() override;

    void Reset(); // a blank screen for a new session
    void Input(const QByteArray &ansiBytes);
    // A key typed by the user; false when it means nothing to the terminal.
    bool Key(int key, Qt::KeyboardModifiers modifiers, const QString &text);

    TVtCell Cell(int row, int column) const;
    QPoint CursorPosition() const { return m_cursor; } // x: column, y: row
    bool CursorVisible() const { return m_cursorVisible; }

    // Text from one cell to another, both included, in reading order; lines without trailing blanks.
    QString Text(QPoint from, QPoint to) const;
    QString ScreenText() const;
    // The lines for a screen reader: the cursor's line keeps its blanks up to the cursor, the
    // blank lines below both the text and the cursor are left out.
    TScreenReading Reading() const;
    // Whether the cell lies between from and to in reading order.
    static bool Between(QPoint from, QPoint to, int row, int column);

signals:
    void Output(const QByteArray &ansiBytes); // for the modem
    void Damaged(const QRect &cells);         // x: column, y: row
    void CursorMoved(const QPoint &from, const QPoint &to);
    void Bell();

private:
    static const VTermScreenCallbacks *callbacks();
    static int damage(VTermRect rect, void *user);
    static int moveCursor(VTermPos pos, VTermPos oldPos, int visible, void *user);
    static int setTermProp(VTermProp prop, VTermValue *value, void *user);
    static int bell(void *user);
    static void output(const char *bytes, size_t length, void *user);
    QString cellsText(int row, int from, int to) const; // blanks kept
    QString lineText(int row, int from, int to) const;
    QColor rgb(VTermColor colour, bool foreground) const;
    void emitBytes(const QByteArray &bytes);

    VTerm *m_vterm = nullptr;
    VTermScreen *m_screen = nullptr;
    QStringDecoder m_fromUtf8{QStringDecoder::Utf8};
    TCsiGuard m_csiGuard;
    QPoint m_cursor;
    bool m_cursorVisible = true;
    bool m_reverseScreen = false;
};
