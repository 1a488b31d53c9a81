/*
 * Builds a page on the given sheet, a toolbar above a grid of figures, and carries out what its
 * buttons ask of the modem. The handlers make sure of the login before any exchange and put the
 * outcome into the labels, a message box or the callbacks given to the constructor. Exchanges
 * block the user interface, so a wait cursor is set around them. Statistics of every kind, the
 * blank ones included, reach the labels through ShowStatistics.
 */
#include "LinePage.h"

#include "LineFigures.h"
#include "i18n/Components.h"
#include "i18n/Translator.h"
#include "widgets/MessageBoxes.h"
#include "widgets/NamedByHint.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int PanelHeight = 23, ButtonHeight = 19;

QColor bandColor(LineBand band, const QColor &windowText)
{
    switch (band) {
    case LineBand::Red:
        return QColor(255, 0, 0);
    case LineBand::Purple:
        return QColor(128, 0, 128);
    case LineBand::Green:
        return QColor(0, 128, 0);
    case LineBand::None:
        // No band means the normal text colour, which also takes back the colour of an earlier
        // reading.
        break;
    }
    return windowText;
}

// A small bar graph for the bits-per-tone button.
QIcon barsGlyph()
{
    QPixmap pixmap(16, 14);
    pixmap.fill(Qt::black);
    QPainter painter(&pixmap);
    static const int heights[] = {4, 8, 11, 12, 10, 7, 9, 6, 3};
    // Bars stand on row 12 and grow upwards: the fourth, 12 high, fills rows 1 to 12 of column 5.
    for (int i = 0; i < 9; ++i)
        painter.fillRect(2 + i, 13 - heights[i], 1, heights[i], QColor(64, 128, 255));
    return QIcon(pixmap);
}

} // namespace

// The sheet is the parent and so deletes this object. The three callbacks may be empty; each is
// tested before it is called.
TLinePage::TLinePage(QWidget *sheet, QObject *owner, ModemLink &modem, TBitTable &table, std::function<bool()> pppoeOn,
                     std::function<void()> openBitsBin, std::function<void(const ToneReading &)> tonesRead)
    : QObject(sheet), m_sheet(sheet), m_diagnostics(modem, table), m_pppoeOn(std::move(pppoeOn)),
      m_openBitsBin(std::move(openBitsBin)), m_tonesRead(std::move(tonesRead))
{
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The toolbar code only creates Panel1, which is added here; buildFigures adds its own widget,
    // so it has to come second to stand below.
    buildToolBar(owner);
    layout->addWidget(Panel1);
    buildFigures(owner);
}

void TLinePage::buildToolBar(QObject *owner)
{
    Panel1 = OwnComponent(owner, new QFrame(m_sheet), "Panel1");
    Panel1->setFrameStyle(QFrame::Panel | QFrame::Raised);
    Panel1->setFixedHeight(PanelHeight);
    auto *bar = new QHBoxLayout(Panel1);
    bar->setContentsMargins(3, 2, 18, 2);
    bar->setSpacing(6);

    ButtonGetLQ = OwnComponent(owner, new QToolButton(Panel1), "ButtonGetLQ");
    ButtonGetLQ->setText(QStringLiteral("Get"));
    ButtonGetLQ->setToolTip(QStringLiteral("Get Line Parameters"));
    ButtonGetLQ->setMinimumSize(30, ButtonHeight);
    ButtonGetLQ->setFixedHeight(ButtonHeight);
    connect(ButtonGetLQ, &QToolButton::clicked, this, &TLinePage::ButtonGetLQClick);
    bar->addWidget(ButtonGetLQ);

    LQMultiModeBut =
        modulationButton(owner, "LQMultiModeBut", QStringLiteral("MuliMode"), &TLinePage::LQMultiModeButClick);
    LQGDMTBut = modulationButton(owner, "LQGDMTBut", QStringLiteral("G.DMT "), &TLinePage::LQGDMTButClick);
    LQGLITEBut = modulationButton(owner, "LQGLITEBut", QStringLiteral("G.Lite"), &TLinePage::LQGLITEButClick);
    LQ413But = modulationButton(owner, "LQ413But", QStringLiteral("T1.413"), &TLinePage::LQ413ButClick);
    // Pushes what follows, the releases and the graph button, to the right end of the bar.
    bar->addStretch();
    // The driver's releases, in the room the toolbar has; no component of the language files.
    m_versions = new QLabel(Panel1);
    m_versions->setObjectName(QStringLiteral("LineVersions"));
    bar->addWidget(m_versions);

    BitsBinButton = OwnComponent(owner, new QToolButton(Panel1), "BitsBinButton");
    BitsBinButton->setIcon(barsGlyph());
    BitsBinButton->setIconSize(QSize(16, 14));
    BitsBinButton->setToolTip(QStringLiteral("Show Bits per Tone"));
    NameByHint(BitsBinButton);
    BitsBinButton->setFixedSize(55, ButtonHeight);
    connect(BitsBinButton, &QToolButton::clicked, this, &TLinePage::BitsBinButtonClick);
    bar->addWidget(BitsBinButton);
}

// Toggle buttons of one group that may all be up; kept hidden on the page.
QToolButton *TLinePage::modulationButton(QObject *owner, const char *name, const QString &caption,
                                         void (TLinePage::*click)())
{
    auto *button = OwnComponent(owner, new QToolButton(Panel1), name);
    button->setText(caption);
    // Checkable but in no exclusive group, so a second click can release the button;
    // modulationClicked releases the others.
    button->setCheckable(true);
    button->setMinimumSize(55, ButtonHeight);
    button->setVisible(false);
    // Added here, so the order of the calls is the order on the bar. The cast holds because
    // buildToolBar gave Panel1 a QHBoxLayout before the first call.
    static_cast<QBoxLayout *>(Panel1->layout())->addWidget(button);
    connect(button, &QToolButton::clicked, this, click);
    return button;
}

// Places are given by row and column, so the order of creation is free to differ from the order on
// the page: the mode is created before the attenuation but stands in row 6, below it.
void TLinePage::buildFigures(QObject *owner)
{
    auto *figures = new QWidget(m_sheet);
    auto *grid = new QGridLayout(figures);
    grid->setContentsMargins(8, 4, 4, 0);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(3);
    const auto label = [&](const char *name, const QString &text) {
        return OwnComponent(owner, new QLabel(text, figures), name);
    };
    // columns is the number of grid columns taken; a value in column 1 with 3 reaches the right
    // edge.
    const auto cell = [&](const char *name, const QString &text, int row, int column, int columns = 1) {
        QLabel *l = label(name, text);
        grid->addWidget(l, row, column, 1, columns);
        return l;
    };
    cell("LabelSpeed", QStringLiteral("Speed"), 0, 0);
    LabelCurSpeed = cell("LabelCurSpeed", QStringLiteral("?/?"), 0, 1);
    // The byte totals are long: they share the width of both right-hand columns.
    auto *txRx = new QHBoxLayout;
    txRx->setSpacing(10);
    txRx->addWidget(label("LabelTxRx", QStringLiteral("Tx/Rx bytes")));
    LabelCurTxRx = label("LabelCurTxRx", QStringLiteral("?/?"));
    txRx->addWidget(LabelCurTxRx, 1);
    grid->addLayout(txRx, 0, 2, 1, 2);
    // The captions of margin and attenuation are kept in members too, because showFigure colours
    // them.
    Lnoiseup = cell("Lnoiseup", QStringLiteral("noise margin upstream:"), 1, 0);
    LnoiseupV = cell("LnoiseupV", QStringLiteral("?"), 1, 1);
    Lnoisedn = cell("Lnoisedn", QStringLiteral("noise margin downstream:"), 1, 2);
    LnoisednV = cell("LnoisednV", QStringLiteral("?"), 1, 3);

    // Below the errors, as the component order of the language files has it here.
    cell("LabelMode", QStringLiteral("Mode"), 6, 0);
    LabelCurMode = cell("LabelCurMode", QStringLiteral("?"), 6, 1, 3);

    Lattenuatup = cell("Lattenuatup", QStringLiteral("attenuation upstream:"), 2, 0);
    LattenuatupV = cell("LattenuatupV", QStringLiteral("?"), 2, 1);
    Lattenuatdn = cell("Lattenuatdn", QStringLiteral("attenuation downstream:"), 2, 2);
    LattenuatdnV = cell("LattenuatdnV", QStringLiteral("?"), 2, 3);
    grid->addWidget(label("LabelLineErr", QStringLiteral("Ошибки")), 3, 0, 1, 4, Qt::AlignHCenter);
    // One line per direction: six counters each do not fit beside each other.
    cell("LabelERfar", QStringLiteral("upstream FEC/CRC/HEC:"), 4, 0);
    LabelERupV = cell("LabelERupV", QStringLiteral("?/?/?/?/?/?"), 4, 1, 3);
    cell("LabelERnear", QStringLiteral("downstream FEC/CRC/HEC:"), 5, 0);
    LabelERdnV = cell("LabelERdnV", QStringLiteral("?/?/?/?/?/?"), 5, 1, 3);
    const QString errorsHint = QStringLiteral("FEC error fast/FEC error interleaved/CRC error fast/CRC error "
                                              "interleaved/HEC error fast/HEC error interleaved");
    // The captions name three kinds of error, but each value holds six numbers; the hint gives
    // their order.
    LabelERupV->setToolTip(errorsHint);
    LabelERdnV->setToolTip(errorsHint);

    LabelLineInfo = cell("LabelLineInfo", QStringLiteral("?"), 7, 0, 4);

    // Row 8 is empty and takes the spare height, which keeps the rows above it together at the
    // top. The two value columns share the spare width evenly.
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // The cast relies on the QVBoxLayout that the constructor put on the sheet.
    static_cast<QBoxLayout *>(m_sheet->layout())->addWidget(figures, 1);
}

void TLinePage::ButtonGetLQClick()
{
    if (!m_diagnostics.LoggedIn()) {
        MessageBoxes::Show(m_sheet->window(), QMessageBox::NoIcon, Msg(Msgs::NoTelnetRouter));
        return;
    }
    TWCursor cursor;
    // Blank statistics wipe the previous figures, so if the exchange fails the page does not go on
    // showing old ones.
    ShowStatistics(SLineStats());
    // Paint the reset before the exchange blocks; clicks wait until the handler has ended.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (const std::optional<SLineStats> stats = m_diagnostics.ReadStatistics())
        ShowStatistics(*stats);
}

void TLinePage::ShowStatistics(const SLineStats &stats)
{
    LabelCurSpeed->setText(stats.SpeedText());
    // A line that is down has none: the driver prints the last showtime's.
    SLineFigure none;
    none.token = QStringLiteral("—");
    const bool down = stats.LineDown();
    showFigure(Lattenuatup, LattenuatupV, down ? none : stats.AttenuationUp);
    showFigure(Lattenuatdn, LattenuatdnV, down ? none : stats.AttenuationDown);
    showFigure(Lnoiseup, LnoiseupV, down ? none : stats.MarginUp);
    showFigure(Lnoisedn, LnoisednV, down ? none : stats.MarginDown);
    LabelERupV->setText(stats.ErrorsUpText());
    LabelERdnV->setText(stats.ErrorsDownText());
    LabelCurTxRx->setText(stats.TxRxText());
    // A downstream rate of "?" stands for nothing read yet. Mode and details then show "?" as well
    // and the releases stay empty, instead of texts worked out from blank statistics.
    const bool read = stats.Tokens[SLineStats::DsRate] != QLatin1String("?");
    LabelCurMode->setText(read ? LineModeText(stats) : QStringLiteral("?"));
    LabelLineInfo->setText(read ? LineDetailText(stats) : QStringLiteral("?"));
    m_versions->setText(read ? LineVersionsText(stats) : QString());
}

// Colours the caption rather than the number. The normal colour is taken from the sheet, since the
// caption's own palette may still hold the band of the last reading.
void TLinePage::showFigure(QLabel *caption, QLabel *value, const SLineFigure &figure)
{
    value->setText(figure.Text());
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, bandColor(figure.band, m_sheet->palette().color(QPalette::WindowText)));
    caption->setPalette(palette);
}

void TLinePage::BitsBinButtonClick()
{
    if (!m_diagnostics.LoggedIn()) {
        MessageBoxes::Show(m_sheet->window(), QMessageBox::NoIcon, Msg(Msgs::NoTelnetRouter));
        return;
    }
    // Declared outside the block, whose end takes the cursor object away before a message box or
    // the graph opens.
    bool loaded = false;
    {
        TWCursor cursor;
        loaded = m_diagnostics.ReadBitTable();
        // The per-tone files cost one more exchange, so they are read only when the table has
        // loaded and somebody takes the result. ReadTones also needs the answer ReadBitTable has
        // just kept.
        if (loaded && m_tonesRead)
            m_tonesRead(m_diagnostics.ReadTones());
    }
    if (!loaded) {
        MessageBoxes::Show(m_sheet->window(), QMessageBox::NoIcon, Msg(Msgs::NoLineCharacteristic));
        return;
    }
    // Comes last, so that the table is filled and the reading handed over by the time the graph
    // opens.
    if (m_openBitsBin)
        m_openBitsBin();
}

// Like the three handlers after it, this only pairs a button with its mode word and leaves the
// rest to modulationClicked.
void TLinePage::LQMultiModeButClick()
{
    modulationClicked(LQMultiModeBut, QStringLiteral("MMODE"));
}

void TLinePage::LQGDMTButClick()
{
    modulationClicked(LQGDMTBut, QStringLiteral("GDMT"));
}

void TLinePage::LQGLITEButClick()
{
    modulationClicked(LQGLITEBut, QStringLiteral("GLITE"));
}

void TLinePage::LQ413ButClick()
{
    modulationClicked(LQ413But, QStringLiteral("T1413"));
}

void TLinePage::modulationClicked(QToolButton *pressed, const QString &mode)
{
    // The click has already changed the state: a button that was down is now up, and releasing it
    // sends nothing.
    if (!pressed->isChecked())
        return;
    // setChecked emits toggled but not clicked, so releasing the others does not run their
    // handlers.
    for (QToolButton *button : {LQMultiModeBut, LQGDMTBut, LQGLITEBut, LQ413But})
        if (button != pressed)
            button->setChecked(false);
    SetModulation(mode);
}

void TLinePage::SetModulation(const QString &mode)
{
    QWidget *window = m_sheet->window();
    if (!m_diagnostics.LoggedIn()) {
        MessageBoxes::Show(window, QMessageBox::Critical, Msg(Msgs::NoConnection), QMessageBox::Ok,
                           Msg(Msgs::ErrorEnglish));
        return;
    }
    // Without a callback PPPoE counts as off, and the question comes without the advice to drop
    // the connection.
    const QString question = TLineDiagnostics::ModulationQuestion(m_pppoeOn && m_pppoeOn());
    // Cancel is the default button, and any answer but OK leaves the modem as it is.
    if (MessageBoxes::Show(window, QMessageBox::Question, question, QMessageBox::Ok | QMessageBox::Cancel,
                           Msg(Msgs::WarningEnglish), QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    TWCursor cursor;
    m_diagnostics.SendModulation(mode);
}
