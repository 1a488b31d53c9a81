#pragma once

#include <QAccessibleWidget>

class TTnEmulVT;

// The terminal's screen for screen readers: its visible lines as read-only text with the cursor.
class TerminalAccessible final : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TerminalAccessible(TTnEmulVT *terminal);

    // The factory for every terminal control; before the first one is built, as an interface
    // once made for a control is kept for its life. More calls change nothing.
    static void Install();

    void *interface_cast(QAccessible::InterfaceType type) override;
    QAccessible::State state() const override;

    void selection(int selectionIndex, int *startOffset, int *endOffset) const override;
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override;
    void setCursorPosition(int) override {} // the cursor is the modem's to move
    QString text(int startOffset, int endOffset) const override;
    int characterCount() const override;
    QRect characterRect(int offset) const override;
    int offsetAtPoint(const QPoint &point) const override;
    void scrollToSubstring(int, int) override {} // the whole screen is always in view
    QString attributes(int offset, int *startOffset, int *endOffset) const override;

    using QAccessibleWidget::text;

private:
    TTnEmulVT *terminal() const;
};
