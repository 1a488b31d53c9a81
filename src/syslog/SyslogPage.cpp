#include "SyslogPage.h"

#include "i18n/Components.h"
#include "widgets/MemoLog.h"

TSyslogPage::TSyslogPage(QWidget *sheet, QObject *owner)
    : QObject(sheet), m_memo(OwnComponent(owner, NewSheetMemo(sheet), QStringLiteral("SyslogDMemo")))
{
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
}

void TSyslogPage::AddLines(const QStringList &lines)
{
    m_memo->AddLines(lines);
}

QString TSyslogPage::FileName() const
{
    return m_memo->FileName();
}

void TSyslogPage::SetFileName(const QString &name)
{
    m_memo->SetFileName(name);
}
