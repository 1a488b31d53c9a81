#pragma once

#include <QDialog>
#include <optional>

#include "ToneChartModel.h"

class QLabel;
class QPushButton;
class QRadioButton;
class TBitTable;
class TGraphBitsBinWindow;
class ToneStore;

// "Bits Per Tone": the graph of the program's bit table, with the tone under the mouse below it;
// with the last per-tone reading of tones, a switch between its bits, SNR and quiet line noise.
class TBitsBinForm final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TBitsBinForm)
public:
    explicit TBitsBinForm(TBitTable &table, const ToneStore *tones = nullptr, QWidget *parent = nullptr);

    TGraphBitsBinWindow *Graph() const { return m_graph; }
    // Copies the table (or the reading) into the graph and blanks the read-out; done each time
    // the form shows.
    void LoadTable();
    void ShowQuantity(ToneChartModel::Quantity quantity);

    void GraphMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void GraphMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void BitBtn1Click() { accept(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showBinAt(int x, int y);

    TBitTable &m_table;
    const ToneStore *m_tones;
    std::optional<ToneChartModel> m_model;
    TGraphBitsBinWindow *m_graph = nullptr;
    QRadioButton *m_quantityButtons[3] = {};
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QPushButton *BitBtn1 = nullptr;
};
