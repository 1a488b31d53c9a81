/*
 * Builds a read-only memo that fills the sheet, and forwards lines and the log file's name to it,
 * so the memo holds all the state.
 */
#include "Syslogpage.h"

#include "i18n/Components.h"
#include "widgets/Memolog.h"

#include <QVBoxLayout>

TSyslogPage::TSyslogPage(QWidget *sheet, QObject *owner) : QObject(sheet), m_memo(new TMemoLog(sheet))
{
    m_memo->setObjectName(QStringLiteral("SyslogDMemo"));
    RegisterComponent(owner, m_memo);
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The background takes the inactive window colour in every state, so the memo does not look
    // like an input field.
    QPalette palette = m_memo->palette();
    palette.setColor(QPalette::Base, palette.color(QPalette::Inactive, QPalette::Window));
    m_memo->setPalette(palette);
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_memo);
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
