/*
 * Shows per-tone figures in a fixed-size dialog and, when a history was given, adds snapshot
 * controls and a heat map below them. Each time it opens, the last stored reading, or the bit
 * table when there is none, goes to the graph by way of showModel and ShowQuantity. The history
 * answers through callbacks, and each one holds a QPointer to the form and returns if the form is
 * gone. The history widgets are created only when there is a history, so the methods that use them
 * may run only then.
 */
#include "BitsPerToneDialog.h"

#include "BitsPerToneChart.h"
#include "ToneHeatMapChart.h"
#include "ToneStore.h"
#include "base/Clock.h"
#include "i18n/Components.h"
#include "i18n/Translator.h"
#include "modem/BitTable.h"
#include "widgets/FixedDialogFrame.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <algorithm>

namespace {
constexpr int ClientWidth = 620, ClientHeight = 357;
constexpr int HistoryTop = 296;    // the snapshot controls' row, then the heat map's
constexpr int HistoryHeight = 560; // the form's height with them
constexpr qint64 DaySeconds = 24 * 60 * 60;
// The heat map's ranges, back from now.
constexpr std::pair<qint64, const MessageText *> HeatRanges[] = {{DaySeconds, &Msgs::ToneHeatDay},
                                                                 {7 * DaySeconds, &Msgs::ToneHeatWeek},
                                                                 {30 * DaySeconds, &Msgs::ToneHeatMonth},
                                                                 {365 * DaySeconds, &Msgs::ToneHeatYear}};

// Rate and mark are left out when the entry lacks them, so the shortest text is the time alone, in
// local time.
QString entryText(const ToneHistory::Entry &entry)
{
    QString text = QDateTime::fromSecsSinceEpoch(entry.time).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    if (entry.dsRateKbps)
        text += QStringLiteral(", ") + Msg(Msgs::ToneSnapshotRate).arg(*entry.dsRateKbps);
    if (entry.best)
        text += QStringLiteral(" (") + Msg(Msgs::ToneBestMark) + QLatin1Char(')');
    return text;
}

} // namespace

TBitsBinForm::TBitsBinForm(TBitTable &table, const ToneStore *tones, ToneHistory *history, QWidget *parent)
    : QDialog(parent), m_table(table), m_tones(tones), m_history(history)
{
    setObjectName(QStringLiteral("BitsBinForm"));
    setWindowTitle(QStringLiteral("Bits Per Tone"));
    setFixedSize(ClientWidth, m_history ? HistoryHeight : ClientHeight);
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
    // Captions are translated and differ in length, so each button starts 16 pixels after the real
    // width of the one before it.
    int left = 29;
    for (const auto &[quantity, text] : quantities) {
        auto *button = new QRadioButton(Msg(*text), this);
        button->move(left, 2);
        button->adjustSize();
        left += button->width() + 16;
        // toggled also fires for the button being released; only the one now on may choose the
        // quantity.
        connect(button, &QRadioButton::toggled, this, [this, q = quantity](bool on) {
            if (on)
                ShowQuantity(q);
        });
        // The quantity's number is its button's place in the array, and showModel turns the place
        // back into a quantity, so the values must stay within 0 to 2.
        m_quantityButtons[int(quantity)] = button;
    }
    // Checking the button runs ShowQuantity at once, so the graph, both labels and the whole
    // button array must be ready by now.
    m_quantityButtons[0]->setChecked(true);
    if (m_history)
        buildHistoryControls();
}

void TBitsBinForm::buildHistoryControls()
{
    // OK was placed at 304, inside the snapshot row that starts at 296; it moves down to 560 - 35
    // = 525.
    BitBtn1->move(272, HistoryHeight - 35);
    m_snapshotButton = new QPushButton(Msg(Msgs::ToneTakeSnapshot), this);
    m_snapshotButton->setGeometry(29, HistoryTop, 80, 25);
    connect(m_snapshotButton, &QPushButton::clicked, this, &TBitsBinForm::TakeSnapshot);
    m_picker = new QComboBox(this);
    m_picker->setGeometry(115, HistoryTop, 240, 25);
    // activated fires for the user's choice only, not for setCurrentIndex, so listSnapshots can
    // restore a pick without reading the snapshot again.
    connect(m_picker, &QComboBox::activated, this, &TBitsBinForm::PickSnapshot);
    m_markButton = new QPushButton(Msg(Msgs::ToneMarkBest), this);
    m_markButton->setGeometry(361, HistoryTop, 92, 25);
    // Stays off until PickSnapshot gets an item after the first, as the last reading is no entry
    // of the history.
    m_markButton->setEnabled(false);
    connect(m_markButton, &QPushButton::clicked, this, &TBitsBinForm::MarkBest);
    m_compare = new QCheckBox(Msg(Msgs::ToneCompareBest), this);
    m_compare->move(461, HistoryTop + 3);
    m_compare->adjustSize();
    connect(m_compare, &QCheckBox::toggled, this, &TBitsBinForm::CompareWithBest);

    m_heatCaption = new QLabel(Msg(Msgs::ToneHeatMapCaption), this);
    m_heatCaption->move(29, HistoryTop + 37);
    m_heatCaption->adjustSize();
    m_heatRange = new QComboBox(this);
    m_heatRange->setGeometry(m_heatCaption->x() + m_heatCaption->width() + 8, HistoryTop + 32, 100, 25);
    for (const auto &[seconds, text] : HeatRanges)
        m_heatRange->addItem(Msg(*text));
    // Item 1 of HeatRanges, the last 7 days.
    m_heatRange->setCurrentIndex(1);
    connect(m_heatRange, &QComboBox::activated, this, &TBitsBinForm::ShowHeatMap);
    m_heatCount = new QLabel(this);
    m_heatCount->move(m_heatRange->geometry().right() + 12, HistoryTop + 37);
    m_heatMap = new ToneHeatMapChart(this);
    m_heatMap->move(29, HistoryTop + 64);
}

void TBitsBinForm::LoadTable()
{
    // Without a stored reading the model stays empty, and that is what makes ShowQuantity fall
    // back to the bit table.
    m_model.reset();
    if (m_tones && m_tones->Last())
        m_model.emplace(*m_tones->Last());
    showModel();
    if (!m_history)
        return;
    // The refilled picker stands on item 0, so a pick from an earlier showing is forgotten. This
    // comes before listSnapshots, which keeps item 0 and replaces only what follows it.
    m_picker->clear();
    m_picker->addItem(Msg(Msgs::ToneLastReading));
    m_markButton->setEnabled(false);
    listSnapshots();
    readBest();
    ShowHeatMap(m_heatRange->currentIndex());
}

void TBitsBinForm::showModel()
{
    for (QRadioButton *button : m_quantityButtons)
        button->setVisible(m_model.has_value());
    Label2->move(m_model ? 104 : 448, 272); // a reading's read-out is long
    // One button is checked from the constructor on, so the search succeeds; its offset is the
    // quantity, 1 for the second button.
    const auto checked = std::ranges::find_if(m_quantityButtons, [](QRadioButton *b) { return b->isChecked(); });
    ShowQuantity(ToneChartModel::Quantity(checked - std::begin(m_quantityButtons)));
}

// Refills the picker behind its first item and finds the user's pick again by time, because places
// shift: after one new snapshot the entry at item 2 stands at item 3.
void TBitsBinForm::listSnapshots()
{
    m_history->List([form = QPointer(this)](const QVector<ToneHistory::Entry> &entries) {
        if (!form)
            return;
        // Item n of the picker is m_entries[n - 1]. The picked time has to be taken before
        // m_entries is replaced.
        const int picked = form->m_picker->currentIndex();
        const bool wasPicked = picked > 0 && picked <= form->m_entries.size();
        const qint64 pickedTime = wasPicked ? form->m_entries[picked - 1].time : 0;
        // The history lists the oldest first, the picker the newest first.
        form->m_entries = QVector<ToneHistory::Entry>(entries.rbegin(), entries.rend());
        while (form->m_picker->count() > 1)
            form->m_picker->removeItem(1);
        for (const ToneHistory::Entry &entry : std::as_const(form->m_entries)) {
            form->m_picker->addItem(entryText(entry));
            if (wasPicked && pickedTime == entry.time)
                form->m_picker->setCurrentIndex(form->m_picker->count() - 1);
        }
    });
}

void TBitsBinForm::readBest()
{
    // With the box off nothing is asked of the history, and the line drawn so far is removed.
    if (!m_compare->isChecked()) {
        m_best.reset();
        m_graph->SetCompared(std::nullopt);
        return;
    }
    m_history->ReadBest([form = QPointer(this)](const std::optional<ToneHistory::Snapshot> &best) {
        if (!form)
            return;
        // If no snapshot is marked best, m_best stays empty and the graph shows the reading alone.
        form->m_best.reset();
        if (best)
            form->m_best.emplace(best->tones);
        form->m_graph->SetCompared(form->m_compare->isChecked() ? form->m_best : std::nullopt);
    });
}

void TBitsBinForm::TakeSnapshot()
{
    m_history->Take([form = QPointer(this)](const QString &error) {
        if (!form)
            return;
        // An error takes the place of the read-out and leaves the picker, the best line and the
        // heat map as they were.
        if (!error.isEmpty()) {
            form->Label2->setText(error);
            form->Label2->adjustSize();
            return;
        }
        // Only a form standing on the last reading moves on to the store's newest one; a picked
        // snapshot stays in view.
        if (form->m_picker->currentIndex() == 0 && form->m_tones && form->m_tones->Last()) {
            form->m_model.emplace(*form->m_tones->Last());
            form->showModel();
        }
        form->listSnapshots();
        form->readBest();
        form->ShowHeatMap(form->m_heatRange->currentIndex());
    });
}

void TBitsBinForm::PickSnapshot(int index)
{
    m_markButton->setEnabled(index > 0);
    // Item 0, or an index outside the entries, shows the last reading, or the bit table if there
    // is none.
    if (index <= 0 || index > m_entries.size()) {
        m_model.reset();
        if (m_tones && m_tones->Last())
            m_model.emplace(*m_tones->Last());
        showModel();
        return;
    }
    m_history->Read(m_entries[index - 1].time, [form = QPointer(this), index](const auto &snapshot) {
        // An answer for an item the user has since left is dropped, so a late read cannot replace
        // a newer pick.
        if (!form || form->m_picker->currentIndex() != index)
            return;
        if (snapshot)
            form->m_model.emplace(snapshot->tones);
        form->showModel();
    });
}

void TBitsBinForm::CompareWithBest(bool)
{
    // The new state need not be passed on, since readBest asks the box itself.
    readBest();
}

void TBitsBinForm::MarkBest()
{
    const int index = m_picker->currentIndex();
    // Item 0 has no entry behind it, so there is nothing to mark.
    if (index <= 0 || index > m_entries.size())
        return;
    m_history->MarkBest(m_entries[index - 1].time, [form = QPointer(this)](const QString &error) {
        if (!form)
            return;
        if (!error.isEmpty()) {
            form->Label2->setText(error);
            form->Label2->adjustSize();
        }
        form->listSnapshots();
        form->readBest();
    });
}

void TBitsBinForm::ShowHeatMap(int rangeIndex)
{
    const qint64 now = Clock::Now().toSecsSinceEpoch();
    // A combo box without a selection reports -1; clamping turns that into item 0, the day.
    const qint64 seconds = HeatRanges[std::clamp(rangeIndex, 0, int(std::size(HeatRanges)) - 1)].first;
    // For the week the span runs from now - 604800 to now, in seconds.
    m_history->HeatMap(now - seconds, now, ToneHeatMapChart::PlotRows, [form = QPointer(this)](const ToneHeatMap &map) {
        if (!form)
            return;
        form->m_heatMap->SetMap(map);
        const auto timeText = [](qint64 time) {
            return QDateTime::fromSecsSinceEpoch(time).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        };
        // Count and bounds come from the map that arrived, not from the range asked for.
        form->m_heatCount->setText(Msg(Msgs::ToneHeatSnapshots).arg(map.Readings()) + QStringLiteral(", ") +
                                   timeText(map.From()) + QStringLiteral(" \u2013 ") + timeText(map.To()));
        form->m_heatCount->adjustSize();
    });
}

void TBitsBinForm::ShowQuantity(ToneChartModel::Quantity quantity)
{
    // The quantity matters only for a reading; the bit table is drawn the same whatever is chosen.
    if (m_model)
        m_graph->SetTones(*m_model, quantity);
    else
        m_graph->SetBins(m_table.BitTableSize, m_table.BitTable);
    // The best line belongs over a reading, so the plain bit table gets none.
    m_graph->SetCompared(m_model ? m_best : std::nullopt);
    // If the button was off, this calls the method once more through toggled; that second call
    // finds it checked and the chain ends.
    m_quantityButtons[int(quantity)]->setChecked(true);
    // The old read-out belonged to the previous plot.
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
    // Outside the plot index keeps this 0 and both texts stay empty, so it is the empty indexText,
    // not the index, that tells "no tone" from tone 0.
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
        // rect().center() is 309 across for the width of 620, so the left edge lands 309 pixels
        // left of the middle of the screen's usable area.
        if (const QScreen *desktop = screen())
            move(desktop->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}
