#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TBitTable;
class TGraphBitsBinWindow;

// "Bits Per Tone": the graph of the program's bit table, with the tone under the mouse below it.
class TBitsBinForm final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TBitsBinForm)
public:
    explicit TBitsBinForm(TBitTable &table, QWidget *parent = nullptr);

    TGraphBitsBinWindow *Graph() const { return m_graph; }
    // Copies the table into the graph and blanks the read-out; done each time the form shows.
    void LoadTable();

    void GraphMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y);
    void GraphMouseMove(Qt::KeyboardModifiers shift, int x, int y);
    void BitBtn1Click() { accept(); }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showBinAt(int x, int y);

    TBitTable &m_table;
    TGraphBitsBinWindow *m_graph = nullptr;
    QLabel *Label1 = nullptr, *Label2 = nullptr;
    QPushButton *BitBtn1 = nullptr;
};
