#include "BitsPerToneDialog.h"

#include "BitsPerToneChart.h"
#include "ToneStore.h"
#include "i18n/Components.h"
#include "i18n/Translator.h"
#include "modem/BitTable.h"
#include "widgets/FixedDialogFrame.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

namespace {
constexpr int ClientWidth = 620, ClientHeight = 357;

} // namespace

TBitsBinForm::TBitsBinForm(TBitTable &table, const ToneStore *tones, QWidget *parent)
    : QDialog(parent), m_table(table), m_tones(tones)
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

    using Q = ToneChartModel::Quantity;
    const std::pair<Q, const MessageText *> quantities[] = {
        {Q::Bits, &Msgs::ToneViewBits}, {Q::Snr, &Msgs::ToneViewSnr}, {Q::Qln, &Msgs::ToneViewQln}};
    int left = 29;
    for (const auto &[quantity, text] : quantities) {
        auto *button = new QRadioButton(Msg(*text), this);
        button->move(left, 2);
        button->adjustSize();
        left += button->width() + 16;
        connect(button, &QRadioButton::toggled, this, [this, q = quantity](bool on) {
            if (on)
                ShowQuantity(q);
        });
        m_quantityButtons[int(quantity)] = button;
    }
    m_quantityButtons[0]->setChecked(true);
}

void TBitsBinForm::LoadTable()
{
    m_model.reset();
    if (m_tones && m_tones->Last())
        m_model.emplace(*m_tones->Last());
    for (QRadioButton *button : m_quantityButtons)
        button->setVisible(m_model.has_value());
    Label2->move(m_model ? 104 : 448, 272); // a reading's read-out is long
    const auto checked = std::ranges::find_if(m_quantityButtons, [](QRadioButton *b) { return b->isChecked(); });
    ShowQuantity(ToneChartModel::Quantity(checked - std::begin(m_quantityButtons)));
}

void TBitsBinForm::ShowQuantity(ToneChartModel::Quantity quantity)
{
    if (m_model)
        m_graph->SetTones(*m_model, quantity);
    else
        m_graph->SetBins(m_table.BitTableSize, m_table.BitTable);
    m_quantityButtons[int(quantity)]->setChecked(true);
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
    // A reading's read-out names the tone itself.
    Label1->setText(m_model ? QString() : indexText);
    Label2->setText(m_model && !indexText.isEmpty() ? m_graph->ReadOut(index) : valueText);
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
