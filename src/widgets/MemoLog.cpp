#include "MemoLog.h"

#include <QScrollBar>
#include <QTextBlock>
#include <QVBoxLayout>
#include <algorithm>

TMemoLog::TMemoLog(QWidget *parent) : QPlainTextEdit(parent)
{
    setMaximumBlockCount(m_maxLines);
}

void TMemoLog::AddLine(const QString &text)
{
    AddLines({text});
}

void TMemoLog::AddLines(const QStringList &lines)
{
    if (lines.isEmpty())
        return;
    // Only the lines the memo keeps are laid out: a burst may bring thousands at once.
    const QStringList kept = lines.mid(std::max<qsizetype>(0, lines.size() - m_maxLines));
    // Appended text stays in the document's buffer after its lines went beyond MaxLines, until
    // the document compacts it; lines enough for the whole memo start a new buffer instead.
    if (kept.size() == m_maxLines)
        setPlainText(kept.join(QLatin1Char('\n')));
    else
        appendPlainText(kept.join(QLatin1Char('\n'))); // the oldest lines go beyond MaxLines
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
