#include "BitsPerToneDialog.h"

#include "BitsPerToneChart.h"
#include "i18n/Components.h"
#include "modem/BitTable.h"
#include "widgets/FixedDialogFrame.h"

#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>

namespace {
constexpr int ClientWidth = 620, ClientHeight = 357;

} // namespace

TBitsBinForm::TBitsBinForm(TBitTable &table, QWidget *parent) : QDialog(parent), m_table(table)
{
    setObjectName(QStringLiteral("BitsBinForm"));
    setWindowTitle(QStringLiteral("Bits Per Tone"));
    setFixedSize(ClientWidth, ClientHeight);
    UseFixedDialogFrame(this);

    m_graph = new TGraphBitsBinWindow(this);
    m_graph->move(29, 24);
    connect(m_graph, &TGraphBitsBinWindow::MouseDown, this, &TBitsBinForm::GraphMouseDown);
    connect(m_graph, &TGraphBitsBinWindow::MouseMove, this, &TBitsBinForm::GraphMouseMove);

    Label1 = OwnComponent(this, new QLabel(this), "Label1");
    Label1->move(104, 272);
    Label2 = OwnComponent(this, new QLabel(this), "Label2");
    Label2->move(448, 272);
    BitBtn1 = OwnComponent(this, new QPushButton(QStringLiteral("OK"), this), "BitBtn1");
    BitBtn1->setGeometry(272, 304, 75, 25);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TBitsBinForm::BitBtn1Click);
}

void TBitsBinForm::LoadTable()
{
    m_graph->SetBins(m_table.BitTableSize, m_table.BitTable);
    for (QLabel *label : {Label1, Label2})
        label->clear();
}

void TBitsBinForm::GraphMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, int x, int y)
{
    showBinAt(x, y);
}

void TBitsBinForm::GraphMouseMove(Qt::KeyboardModifiers, int x, int y)
{
    showBinAt(x, y);
}

void TBitsBinForm::showBinAt(int x, int y)
{
    int index = 0;
    QString indexText, valueText;
    m_graph->GetBinAnsi(x, y, index, indexText, valueText);
    Label1->setText(indexText);
    Label2->setText(valueText);
    for (QLabel *label : {Label1, Label2})
        label->adjustSize();
}

void TBitsBinForm::showEvent(QShowEvent *event)
{
    if (!event->spontaneous()) { // opened, not restored by the window manager
        LoadTable();
        if (const QScreen *desktop = screen())
            move(desktop->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}
