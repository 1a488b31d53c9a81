#pragma once

#include "TelnetConnection.h"
#include "VtScreen.h"

#include <QFont>
#include <QFrame>
#include <QTimer>
#include <optional>

// The terminal control: a telnet connection, its VT screen, and the painting and keyboard.
class TTnEmulVT final : public QFrame {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TTnEmulVT)
public:
    explicit TTnEmulVT(QWidget *parent = nullptr);

    // The font by that name and size, or the system's fixed-pitch font when there is no such family.
    static QFont TerminalFont(const QString &family, int pointSize);
    void SetTerminalFont(const QFont &font);

    QString HostName;
    QString Port; // as text, like the settings
    void Connect();
    void Disconnect();
    void SendStr(const QString &text); // as if typed
    void CopyToClipBoard();            // the selection, or the whole screen without one
    bool HasSelection() const { return m_hasSelection; }

    TVtScreen &Screen() { return m_screen; }
    // The screen as a screen reader reads it, made once per change of the screen.
    const TScreenReading &Reading() const;
    QPoint CellAt(QPoint pixel) const; // x: column, y: row
    QRect CellRect(int row, int column, int width = 1) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void SessionConnected();
    void SessionClosed();
    void DataAvailable(const QByteArray &chunk); // before the screen shows it

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    static constexpr int MarginLeft = 6, MarginTop = 4, MarginRight = 6, MarginBottom = 4;

    QPoint origin() const;
    void updateCells(const QRect &cells);
    void received(const QByteArray &chunk);
    void paintCell(QPainter &painter, int row, int column);
    void screenChanged();
    void tellScreenReaders();

    TTelnetConnection m_connection;
    TVtScreen m_screen;
    QFont m_font;
    int m_cellWidth = 8, m_cellHeight = 16, m_ascent = 12;
    QPoint m_selectionFrom, m_selectionTo;
    bool m_hasSelection = false;
    mutable std::optional<TScreenReading> m_reading;
    TScreenReading m_told; // what screen readers were last told
    QTimer m_tellTimer;
};
