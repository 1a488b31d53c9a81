#pragma once

#include <QDialog>
#include <optional>

#include "ToneChartModel.h"
#include "ToneHistory.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TBitTable;
class TGraphBitsBinWindow;
class ToneStore;
class ToneHeatMapChart;

// "Bits Per Tone": the graph of the program's bit table, with the tone under the mouse below it;
// with the last per-tone reading of tones, a switch between its bits, SNR and quiet line noise.
// With the snapshots kept (history): a button taking one, a picker showing one of them, the best
// line drawn over the one shown, and the heat map of SNR over a range.
class TBitsBinForm final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TBitsBinForm)
public:
    explicit TBitsBinForm(TBitTable &table, const ToneStore *tones = nullptr, ToneHistory *history = nullptr,
                          QWidget *parent = nullptr);

    TGraphBitsBinWindow *Graph() const { return m_graph; }
    // Copies the table (or the reading) into the graph and blanks the read-out; done each time
    // the form shows.
    void LoadTable();
    void ShowQuantity(ToneChartModel::Quantity quantity);

    void GraphMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void GraphMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void BitBtn1Click() { accept(); }
    void TakeSnapshot();
    void PickSnapshot(int index); // 0: the last reading
    void CompareWithBest(bool on);
    void MarkBest();
    void ShowHeatMap(int rangeIndex);
    QComboBox *Picker() const { return m_picker; }
    ToneHeatMapChart *HeatMap() const { return m_heatMap; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showBinAt(int x, int y);
    void buildHistoryControls();
    void listSnapshots();
    void readBest();
    void showModel(); // the reading shown, in the quantity checked

    TBitTable &m_table;
    const ToneStore *m_tones;
    std::optional<ToneChartModel> m_model;
    TGraphBitsBinWindow *m_graph = nullptr;
    QRadioButton *m_quantityButtons[3] = {};
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QPushButton *BitBtn1 = nullptr;

    ToneHistory *m_history;
    QVector<ToneHistory::Entry> m_entries; // the picker's items after the first, newest first
    std::optional<ToneChartModel> m_best;
    QPushButton *m_snapshotButton = nullptr, *m_markButton = nullptr;
    QComboBox *m_picker = nullptr, *m_heatRange = nullptr;
    QCheckBox *m_compare = nullptr;
    QLabel *m_heatCaption = nullptr, *m_heatCount = nullptr;
    ToneHeatMapChart *m_heatMap = nullptr;
};
