#pragma once

#include <QPlainTextEdit>

// A text box that keeps at most MaxLines lines, newest at the bottom and in view.
class TMemoLog final : public QPlainTextEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMemoLog)
public:
    explicit TMemoLog(QWidget *parent = nullptr);

    int MaxLines() const { return m_maxLines; }

    // A log is read on the window's colour, not an input box's.
    void UseWindowBackground();

    void AddLine(const QString &text);
    void AddLines(const QStringList &lines); // one update of the control

private:
    const int m_maxLines = 100;
};

// A read-only log on the window's colour that fills the sheet.
TMemoLog *NewSheetMemo(QWidget *sheet);
