/*
 * Builds the accounting page and carries out its buttons. A read goes through ReadIpAccounts into
 * the shared table, and the model is then told either the new row count or just to repaint; a
 * reset clears the counters on the modem and reads again. Reading and resetting need a logged-in
 * modem, while saving works on the table already in memory. Modem and table are held by reference
 * and must outlive the page.
 */
#include "IpAccountPage.h"

#include "IpAccountModel.h"
#include "IpAccounts.h"
#include "i18n/Components.h"
#include "i18n/Translator.h"
#include "log/LogFiles.h"
#include "modem/ModemLink.h"
#include "widgets/MessageBoxes.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int PanelHeight = 23, ButtonWidth = 76, ButtonHeight = 19, ButtonGap = 6;
constexpr int ColumnWidths[] = {135, 105, 105, 105};

} // namespace

TIpAccountPage::TIpAccountPage(QWidget *sheet, QObject *owner, ModemLink &modem, TIpAccounts &accounts)
    : QObject(sheet), m_sheet(sheet), m_modem(modem), m_accounts(accounts), m_model(new TIpAccountModel(accounts, this))
{
    Panel3 = OwnComponent(owner, new QFrame(sheet), "Panel3");
    // Adds each button to Panel3's layout, so Panel3 and its layout must both exist before the
    // first call.
    const auto button = [this, owner](const char *name, const QString &caption, void (TIpAccountPage::*action)()) {
        auto *b = OwnComponent(owner, new QToolButton(Panel3), name);
        b->setText(caption);
        b->setMinimumSize(ButtonWidth, ButtonHeight);
        connect(b, &QToolButton::clicked, this, action);
        Panel3->layout()->addWidget(b);
        return b;
    };
    auto *tools = new QHBoxLayout(Panel3);
    tools->setContentsMargins(0, 2, 0, 2);
    tools->setSpacing(ButtonGap);
    GetAcButton = button("GetAcButton", QStringLiteral("Get"), &TIpAccountPage::GetAcButtonClick);
    ResetAcButton = button("ResetAcButton", QStringLiteral("Reset"), &TIpAccountPage::ResetAcButtonClick);
    SaveAcButton = button("SaveAcButton", QStringLiteral("Save"), &TIpAccountPage::SaveAcButtonClick);
    tools->addStretch();
    // Room for the buttons' text in the desktop's font, never less than the designed bar.
    Panel3->setFixedHeight(std::max(PanelHeight, GetAcButton->sizeHint().height() + 4));

    AcGrid = OwnComponent(owner, new QTableView(sheet), "AcGrid");
    AcGrid->setModel(m_model);
    AcGrid->verticalHeader()->hide();
    AcGrid->verticalHeader()->setMinimumSectionSize(1);
    AcGrid->verticalHeader()->setDefaultSectionSize(AcGrid->fontMetrics().height() + 6);
    AcGrid->horizontalHeader()->setHighlightSections(false);
    AcGrid->horizontalHeader()->setStretchLastSection(false);
    // Widths can be set only after setModel, because the header has no sections until the model
    // supplies the columns.
    for (int column = 0; column < 4; ++column)
        AcGrid->setColumnWidth(column, ColumnWidths[column]);
    AcGrid->setWordWrap(false);
    AcGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);

    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel3);
    layout->addWidget(AcGrid);
}

bool TIpAccountPage::loggedIn()
{
    if (m_modem.LoggedIn())
        return true;
    MessageBoxes::Show(m_sheet->window(), QMessageBox::NoIcon, Msg(Msgs::NoTelnetRouter));
    return false;
}

void TIpAccountPage::GetAcButtonClick()
{
    if (!loggedIn())
        return;
    TWCursor cursor;
    // The read empties the table before parsing, so the model has to be refreshed on both paths.
    // With rows, the count is the rows plus the header: 3 addresses set 4.
    if (ReadIpAccounts(m_modem, m_accounts)) {
        m_model->SetRowCount(m_accounts.Count() + 1);
        return;
    }
    // The row count is left alone here; the cells are asked again and find an empty table.
    m_model->Invalidate();
    emit logLine(Msg(Msgs::NoIpAccountData));
}

void TIpAccountPage::ResetAcButtonClick()
{
    // This inner block ends the first wait cursor before GetAcButtonClick creates its own.
    if (!loggedIn())
        return;
    {
        TWCursor cursor;
        ClearIpAccounts(m_modem);
    }
    // Shows what the modem reports after the clear instead of assuming zeros; the login is checked
    // once more there.
    GetAcButtonClick();
}

void TIpAccountPage::SaveAcButtonClick()
{
    // An empty table is saved as well, as a block saying that there is no data.
    m_accounts.SaveToLog(LogFolder());
}
