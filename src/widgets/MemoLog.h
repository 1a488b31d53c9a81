#pragma once

#include <QPlainTextEdit>

// A text box that keeps at most MaxLines lines, newest at the bottom and in view, and can
// mirror every added line into a file (CR LF, ANSI code page).
class TMemoLog final : public QPlainTextEdit {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TMemoLog)
public:
    explicit TMemoLog(QWidget *parent = nullptr);
    ~TMemoLog() override;

    int MaxLines() const { return m_maxLines; }
    void SetMaxLines(int maxLines);
    QString FileName() const { return m_fileName; }
    // Opens the file for appending, locked against other writers; silently no file on failure.
    void SetFileName(const QString &name);
    bool HasFile() const { return m_fd >= 0; }

    // A log is read on the window's colour, not an input box's.
    void UseWindowBackground();

    void AddLine(const QString &text);
    void AddLines(const QStringList &lines); // one update of the control and one write

private:
    void closeFile();

    int m_maxLines = 100;
    QString m_fileName;
    int m_fd = -1;
};

// A read-only log on the window's colour that fills the sheet.
TMemoLog *NewSheetMemo(QWidget *sheet);
