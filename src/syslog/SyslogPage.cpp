/*
 * Places a memo on the sheet and connects the receiver's LinesReceived straight to it, so lines
 * bypass the page object.
 */
#include "SyslogPage.h"

#include "i18n/Components.h"
#include "widgets/MemoLog.h"

TSyslogPage::TSyslogPage(QWidget *sheet, QObject *owner, const TSyslogReceiver &receiver)
    : QObject(sheet), m_memo(OwnComponent(owner, NewSheetMemo(sheet), QStringLiteral("SyslogDMemo")))
{
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    connect(&receiver, &TSyslogReceiver::LinesReceived, m_memo, &TMemoLog::AddLines);
}
