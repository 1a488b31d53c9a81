#include "DynDnsPage.h"

#include "i18n/Components.h"
#include "i18n/Translator.h"
#include "widgets/MessageBoxes.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {
// The page of the tab widget that holds the sheet becomes the current one.
void showSheet(QWidget *sheet)
{
    for (QWidget *w = sheet->parentWidget(); w; w = w->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            tabs->setCurrentWidget(sheet);
            return;
        }
}
} // namespace

TDynDNSPage::TDynDNSPage(QWidget *sheet, QObject *owner, TDynDNSClient &client, CurrentIPSource currentIP)
    : QObject(sheet), m_sheet(sheet), m_client(client), m_currentIP(std::move(currentIP))
{
    auto *grid = new QGridLayout(sheet);
    grid->setContentsMargins(16, 14, 8, 8);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    const auto caption = [&](const char *name, const QString &text, int row) {
        auto *label = OwnComponent(owner, new QLabel(text, sheet), name);
        grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignTop);
        return label;
    };
    const auto value = [&](const char *name, int row) {
        auto *label = OwnComponent(owner, new QLabel(sheet), name);
        label->setWordWrap(true); // a long translated caption leaves less room
        grid->addWidget(label, row, 1);
        return label;
    };
    caption("LabelDynDNSCurrentCaption", QStringLiteral("DynDNS - регистрация в текущем сеансе -"), 0);
    m_current = value("LabelDynDNSCurrent", 0);
    caption("LabelDynDNSLastCaption", QStringLiteral("DynDNS - последняя регистрация -"), 1);
    m_last = value("LabelDynDNSLast", 1);
    QLabel *currentIPCaption = caption("LabelCurIP1", QStringLiteral("Текущий IP"), 2);
    m_currentIPEdit = OwnComponent(owner, new QLineEdit(sheet), "CurrentIPEdit1");
    currentIPCaption->setBuddy(m_currentIPEdit); // names the box for screen readers
    m_currentIPEdit->setFixedWidth(121);
    m_currentIPEdit->setReadOnly(true);
    grid->addWidget(m_currentIPEdit, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(3, 1);
    connect(&m_client, &TDynDNSClient::TextsChanged, this, &TDynDNSPage::ShowDynDNSTexts);
    ShowDynDNSTexts();
}

void TDynDNSPage::ShowDynDNSTexts()
{
    m_current->setText(m_client.DynDNSStatusText());
    m_last->setText(m_client.DynDNSLastText());
}

void TDynDNSPage::ShowCurrentIP(const QString &text)
{
    m_currentIPEdit->setText(text);
}

void TDynDNSPage::DynDNSButtonClick()
{
    const QString ip = m_currentIP();
    QWidget *window = m_sheet->window();
    switch (m_client.CheckButton(ip)) {
    case TDynDNSClient::ButtonCheck::BadSettings:
        MessageBoxes::Show(window, QMessageBox::NoIcon, Msg(Msgs::DynDNSBadSettings));
        return;
    case TDynDNSClient::ButtonCheck::NoAddress:
        MessageBoxes::Show(window, QMessageBox::NoIcon, Msg(Msgs::DynDNSNoAddress));
        return;
    case TDynDNSClient::ButtonCheck::AskRepeat:
        if (MessageBoxes::Show(window, QMessageBox::Warning, m_client.RepeatQuestion(ip),
                               QMessageBox::Yes | QMessageBox::No, Msg(Msgs::Warning),
                               QMessageBox::No) != QMessageBox::Yes)
            return;
        break;
    case TDynDNSClient::ButtonCheck::Register:
        break;
    }
    m_client.StartManualRegistration();
    showSheet(m_sheet);
    m_client.RegisterDynDNS();
}
