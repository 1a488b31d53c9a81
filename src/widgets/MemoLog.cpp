#include "MemoLog.h"

#include "base/AppendFile.h"
#include "base/Cp1251.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <sys/file.h>
#include <unistd.h>

TMemoLog::TMemoLog(QWidget *parent) : QPlainTextEdit(parent)
{
    setMaximumBlockCount(m_maxLines);
}

TMemoLog::~TMemoLog()
{
    closeFile();
}

void TMemoLog::SetMaxLines(int maxLines)
{
    m_maxLines = maxLines;
    setMaximumBlockCount(maxLines);
}

void TMemoLog::closeFile()
{
    if (m_fd >= 0)
        ::close(m_fd); // releases the lock
    m_fd = -1;
}

void TMemoLog::SetFileName(const QString &name)
{
    if (name == m_fileName)
        return;
    closeFile();
    m_fileName = name;
    if (name.isEmpty())
        return;
    const int fd = AppendFile::Open(name);
    if (fd < 0)
        return;
    // Other programs may still read; an advisory lock keeps cooperating writers out
    // (Linux cannot stop a program that ignores it).
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return;
    }
    m_fd = fd;
}

void TMemoLog::AddLine(const QString &text)
{
    AddLines({text});
}

void TMemoLog::AddLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    if (m_fd >= 0) {
        // On failure the lines stay in the control; the file is kept for the next line.
        AppendFile::Write(m_fd, ToAnsi(lines.join(QStringLiteral("\r\n"))) + "\r\n");
    }
    appendPlainText(lines.join(QLatin1Char('\n'))); // the oldest lines go beyond MaxLines
    verticalScrollBar()->setValue(verticalScrollBar()->maximum());
}

void TMemoLog::UseWindowBackground()
{
    QPalette colours = palette();
    colours.setColor(QPalette::Base, colours.color(QPalette::Inactive, QPalette::Window));
    setPalette(colours);
}

TMemoLog *NewSheetMemo(QWidget *sheet)
{
    auto *memo = new TMemoLog(sheet);
    memo->setReadOnly(true);
    memo->UseWindowBackground();
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(memo);
    return memo;
}
