#pragma once

#include <QAbstractTableModel>

class TIpAccounts;

// The accounting grid's cells. The grid's row count (header included) is its own: it follows
// the table only when a read brings rows, so after an empty read the old rows show "?".
class TIpAccountModel final : public QAbstractTableModel {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TIpAccountModel)
public:
    explicit TIpAccountModel(const TIpAccounts &accounts, QObject *parent = nullptr);

    int RowCount() const { return m_rowCount; } // header row included
    void SetRowCount(int rows);
    void Invalidate(); // the table changed: every cell is asked again

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

private:
    QVariant cellData(int column, int row, int role) const;

    const TIpAccounts &m_accounts;
    int m_rowCount = 2;
};
