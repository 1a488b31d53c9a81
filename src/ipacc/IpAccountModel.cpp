/*
 * Presents the accounting table to a Qt view by turning Qt's indexes into the grid coordinates of
 * AcGridCell, where row 0 is the header. The model holds no cell data: each request reads the
 * referenced table, which must therefore outlive the model and does not announce its own changes.
 * Whoever changes the table has to call SetRowCount or Invalidate afterwards.
 */
#include "IpAccountModel.h"

#include "IpAccounts.h"

TIpAccountModel::TIpAccountModel(const TIpAccounts &accounts, QObject *parent)
    : QAbstractTableModel(parent), m_accounts(accounts)
{
}

void TIpAccountModel::SetRowCount(int rows)
{
    beginResetModel();
    // At least the header row remains, so rowCount never falls below 0.
    m_rowCount = std::max(1, rows);
    endResetModel();
}

void TIpAccountModel::Invalidate()
{
    // Without data rows there is no last cell to name, as its row would be -1.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

int TIpAccountModel::rowCount(const QModelIndex &parent) const
{
    // The header is not a data row for Qt: the initial count of 2 gives one row, and a table of 5
    // addresses set as 6 gives 5. A valid parent has no children, as a flat table requires.
    return parent.isValid() ? 0 : m_rowCount - 1;
}

int TIpAccountModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : 4;
}

QVariant TIpAccountModel::cellData(int column, int row, int role) const
{
    const IpAccountCell cell = AcGridCell(m_accounts, column, row);
    switch (role) {
    case Qt::DisplayRole:
        return cell.text;
    case Qt::TextAlignmentRole:
        return int(cell.alignment | Qt::AlignVCenter); // the views of this Qt read an int
    default:
        return {};
    }
}

QVariant TIpAccountModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    // Qt's row 0 is grid row 1, the first one below the header.
    return cellData(index.column(), index.row() + 1, role);
}

QVariant TIpAccountModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    return cellData(section, 0, role);
}

Qt::ItemFlags TIpAccountModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
