#pragma once

#include "SnmpQueries.h"

#include <QDialog>
#include <optional>

class QLabel;
class QTableWidget;

// The interface list to pick the traffic counters from.
class TSelectIfaceForm final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSelectIfaceForm)
public:
    explicit TSelectIfaceForm(QWidget *parent = nullptr);

    // Empties the list, adds one row per interface and selects the first.
    void SetInterfaces(const std::vector<SIfaceInfo> &interfaces);
    // The ifIndex of the selected row.
    std::optional<int> SelectedIndex() const;
    void FormShow();

    QTableWidget *IntListView = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLabel *LabelName = nullptr, *LabelStatus = nullptr;
};
