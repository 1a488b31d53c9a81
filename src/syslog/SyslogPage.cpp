#include "SyslogPage.h"

#include "i18n/Components.h"
#include "widgets/MemoLog.h"

#include <algorithm>

TSyslogPage::TSyslogPage(QWidget *sheet, QObject *owner, const TSyslogReceiver &receiver)
    : QObject(sheet), m_memo(OwnComponent(owner, NewSheetMemo(sheet), QStringLiteral("SyslogDMemo")))
{
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A burst brings thousands of lines at once; only those the memo keeps are laid out.
    connect(&receiver, &TSyslogReceiver::LinesReceived, m_memo, [memo = m_memo](const QStringList &lines) {
        memo->AddLines(lines.mid(std::max<qsizetype>(0, lines.size() - memo->MaxLines())));
    });
}
