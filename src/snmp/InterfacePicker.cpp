/*
 * Shows network interfaces with their status and octet counters in a four-column table and lets
 * the user pick one row. SetInterfaces fills the table, and SelectedIndex reads the choice back as
 * the interface's ifIndex, not as its row number. OK or a double click on a cell accepts the
 * dialog, Cancel rejects it. Each time the dialog is shown it is centred and its first two headers
 * are refreshed from hidden labels.
 */
#include "InterfacePicker.h"

#include "i18n/Components.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// The ifIndex is stored under this role in the item of column 0, so the cell can go on showing the
// interface name.
constexpr int IndexRole = Qt::UserRole;
}

TSelectIfaceForm::TSelectIfaceForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectIfaceForm"));
    setWindowTitle(QStringLiteral("Список интерфейсов для выбора"));
    const auto own = [this](auto *component, const char *name) {
        return OwnComponent(this, component, QLatin1String(name));
    };
    IntListView = own(new QTableWidget(0, 4, this), "IntListView");
    IntListView->verticalHeader()->hide();
    IntListView->setShowGrid(true);
    IntListView->setWordWrap(false);
    IntListView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    IntListView->setSelectionBehavior(QAbstractItemView::SelectRows);
    IntListView->setSelectionMode(QAbstractItemView::SingleSelection);
    IntListView->setHorizontalHeaderLabels(
        {QStringLiteral("Имя"), QStringLiteral("Статус"), QStringLiteral("InOctets"), QStringLiteral("OutOctets")});
    IntListView->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    const int widths[] = {60, 60, 115, 115};
    for (int i = 0; i < 4; ++i)
        IntListView->setColumnWidth(i, widths[i]);
    // The selection stays visible without focus.
    QPalette palette = IntListView->palette();
    for (auto role : {QPalette::Highlight, QPalette::HighlightedText})
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    IntListView->setPalette(palette);

    auto *ok = own(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    ok->setDefault(true);
    auto *cancel = own(new QPushButton(QStringLiteral("Отмена"), this), "CancelBtn");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(IntListView, &QTableWidget::itemDoubleClicked, this, &QDialog::accept);
    // Hidden: the translator translates their captions, FormShow copies them into the headers.
    LabelName = own(new QLabel(QStringLiteral("Имя"), this), "LabelName");
    LabelStatus = own(new QLabel(QStringLiteral("Статус"), this), "LabelStatus");
    LabelName->hide();
    LabelStatus->hide();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(IntListView);
    layout->addLayout(buttons);
    // The four column widths set above make 350; 50 more for what surrounds the columns gives a
    // dialog 400 wide. Change both places together.
    resize(60 + 60 + 115 + 115 + 50, 220);
}

void TSelectIfaceForm::SetInterfaces(const std::vector<SIfaceInfo> &interfaces)
{
    IntListView->clearSelection();
    // Going from 5 interfaces to 3 drops the last two rows; the rows that stay get new items
    // below, and setItem deletes the item it replaces.
    IntListView->setRowCount(int(interfaces.size()));
    int row = 0;
    for (const SIfaceInfo &info : interfaces) {
        const QString cells[] = {info.IfName, info.IfUp ? QStringLiteral("+") : QStringLiteral("-"), info.IfInOctets,
                                 info.IfOutOctets};
        for (int column = 0; column < 4; ++column)
            IntListView->setItem(row, column, new QTableWidgetItem(cells[column]));
        IntListView->item(row, 0)->setData(IndexRole, info.IfIndex);
        ++row;
    }
    // An empty list leaves nothing selected, so SelectedIndex then gives nullopt.
    if (row > 0)
        IntListView->selectRow(0);
}

std::optional<int> TSelectIfaceForm::SelectedIndex() const
{
    // The table allows a single selected row, so the first entry is the whole selection. It is
    // read the same way whether the dialog was accepted or rejected; the caller has to check that.
    const QModelIndexList rows = IntListView->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return std::nullopt;
    return IntListView->item(rows.first().row(), 0)->data(IndexRole).toInt();
}

void TSelectIfaceForm::FormShow()
{
    IntListView->horizontalHeaderItem(0)->setText(LabelName->text());
    IntListView->horizontalHeaderItem(1)->setText(LabelStatus->text());
}

void TSelectIfaceForm::showEvent(QShowEvent *event)
{
    // Subtracting the dialog's own centre turns a centre point into a top-left corner: a screen
    // centre of (959, 519) and a 400 by 220 dialog with centre (199, 109) give (760, 410).
    if (const QScreen *desktop = screen())
        move(desktop->availableGeometry().center() - rect().center());
    FormShow();
    QDialog::showEvent(event);
}
