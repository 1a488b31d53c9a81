/*
 * Builds the traffic page inside a given sheet, a graph beside a column of figures, and keeps it
 * fed from the monitor's signals. SnmpStarted records in the shared history which directions are
 * polled, ShowSnmpData reads that back for each result, fills the labels and adds a sample, and
 * SnmpStopped empties both. The history holds unscaled rates; the choice of bits or bytes is
 * applied only for display, so ApplyViewSettings can run at any time without touching the samples.
 */
#include "SnmpPage.h"

#include "SnmpQueries.h"
#include "TrafficChart.h"
#include "base/Clock.h"
#include "i18n/Components.h"
#include "i18n/Translator.h"
#include "settings/Settings.h"
#include "widgets/ColorButton.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

TSnmpPage::TSnmpPage(QWidget *sheet, QObject *owner, const TSnmpMonitor &monitor) : QObject(sheet)
{
    // The page has to exist before the poll starts: SnmpStarted is sent once per poll thread, and
    // a page connected later would miss which directions are in use.
    connect(&monitor, &TSnmpMonitor::SnmpStarted, this, &TSnmpPage::SnmpStarted);
    connect(&monitor, &TSnmpMonitor::SnmpData, this, &TSnmpPage::ShowSnmpData);
    connect(&monitor, &TSnmpMonitor::SnmpStopped, this, &TSnmpPage::SnmpStopped);
    const auto own = [owner](auto *component, const char *name) {
        return OwnComponent(owner, component, QLatin1String(name));
    };
    GraphPanel = own(new QFrame(sheet), "GraphPanel");
    GraphPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The graph's smallest size in the panel's margins; both grow with the page.
    GraphPanel->setMinimumSize(17 + 260 + 4, 17 + 120 + 2);
    GraphPanel->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    TrafficGraph = new TGraphWindow(GraphPanel);
    TrafficGraph->setGeometry(17, 17, 260, 120);
    TrafficGraph->setMinimumSize(260, 120);
    auto *graphLayout = new QHBoxLayout(GraphPanel);
    // A layout inside a QFrame starts within the frame, so the frame width is taken off each
    // margin to keep the graph 17 pixels from the panel's outer left and top edges. With a frame
    // of 1 the margins are 16, 16, 3 and 1.
    graphLayout->setContentsMargins(17 - GraphPanel->frameWidth(), 17 - GraphPanel->frameWidth(),
                                    4 - GraphPanel->frameWidth(), 2 - GraphPanel->frameWidth());
    graphLayout->addWidget(TrafficGraph);
    // The history is sized from the width the graph reports, so the graph is created first. The
    // graph gets a plain pointer; m_history keeps the ownership.
    m_history = std::make_unique<TProfileData>(TrafficGraph->GetProfileWidth(), true, true);
    TrafficGraph->SetProfile(m_history.get());

    const auto label = [&](const char *name, const QString &caption) { return own(new QLabel(caption, sheet), name); };
    LabelIn = label("LabelIn", QStringLiteral("Входящий"));
    LabelIncoming = label("LabelIncoming", QStringLiteral("?"));
    LabelSpeedIn = label("LabelSpeedIn", QStringLiteral("Скорость: сейчас/макс./средн."));
    LabelIncomingS = label("LabelIncomingS", QStringLiteral("----"));
    LabelIncomingS->setToolTip(QStringLiteral("Текущая/Максимальная/Средняя (Входящий трафик)"));
    LabelOut = label("LabelOut", QStringLiteral("Исходящий"));
    LabelOutgoing = label("LabelOutgoing", QStringLiteral("?"));
    LabelSpeedOut = label("LabelSpeedOut", QStringLiteral("Скорость: сейчас/макс./средн."));
    LabelOutgoingS = label("LabelOutgoingS", QStringLiteral("--"));
    LabelOutgoingS->setToolTip(QStringLiteral("Текущая/Максимальная/Средняя (Исходящий трафик)"));
    LabelUptimeCaption = label("LabelUptimeCaption", QStringLiteral("Uptime"));
    LabelUptime = label("LabelUptime", QStringLiteral("0"));

    // Captions with their counters; each rate line under its caption, where it has the full width.
    for (QLabel *value : {LabelIncoming, LabelIncomingS, LabelOutgoing, LabelOutgoingS, LabelUptime})
        value->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *values = new QGridLayout;
    values->setContentsMargins(4, 2, 0, 0);
    values->setHorizontalSpacing(6);
    values->setVerticalSpacing(0);
    int row = 0;
    // Both helpers advance the shared row counter, so the order of the calls below is the order on
    // the page. This one uses one row, addRates two that span both columns.
    const auto add = [&](QLabel *caption, QLabel *value) {
        values->addWidget(caption, row, 0);
        values->addWidget(value, row++, 1);
    };
    const auto addRates = [&](QLabel *caption, QLabel *rates) {
        values->addWidget(caption, row++, 0, 1, 2);
        values->addWidget(rates, row++, 0, 1, 2);
    };
    add(LabelIn, LabelIncoming);
    addRates(LabelSpeedIn, LabelIncomingS);
    values->setRowMinimumHeight(row++, 6);
    add(LabelOut, LabelOutgoing);
    addRates(LabelSpeedOut, LabelOutgoingS);
    values->setRowMinimumHeight(row++, 6);
    add(LabelUptimeCaption, LabelUptime);
    values->setColumnStretch(1, 1);
    // The counter has reached 9 here: three rows for each direction, a 6 pixel gap after each, and
    // the uptime row. This empty last row takes the spare height and keeps the figures at the top.
    values->setRowStretch(row, 1);
    auto *layout = new QHBoxLayout(sheet);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    // The graph takes the larger share of a wider page; the figures keep the rest of the smallest.
    layout->addWidget(GraphPanel, 4);
    layout->addLayout(values, 3);
    // Comes last because it uses the labels and the graph made above.
    ApplyViewSettings();
}

TSnmpPage::~TSnmpPage() = default;

void TSnmpPage::ApplyViewSettings()
{
    // Only the counters and their captions are hidden; the rates and the uptime stay.
    for (QLabel *counter : {LabelIn, LabelIncoming, LabelOut, LabelOutgoing})
        counter->setVisible(Config.SNMPCountersVisible);
    const QColor in = ColorFromSetting(Config.SNMPInColor), out = ColorFromSetting(Config.SNMPOutColor);
    // Changes a copy of the label's palette, so its other colours are kept.
    const auto paint = [](QLabel *l, const QColor &color) {
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, color);
        l->setPalette(palette);
    };
    for (QLabel *l : {LabelIn, LabelIncoming, LabelSpeedIn, LabelIncomingS})
        paint(l, in);
    for (QLabel *l : {LabelOut, LabelOutgoing, LabelSpeedOut, LabelOutgoingS})
        paint(l, out);
    TrafficGraph->SetColor(in, out);
    TrafficGraph->SetBitsBytesScale(Config.SNMPBits, Config.SNMPCommonAxis);
    TrafficGraph->update();
}

void TSnmpPage::SnmpStarted(bool inUsed, bool outUsed)
{
    m_history->SetUsed(inUsed, outUsed);
}

void TSnmpPage::SnmpStopped()
{
    // Cleared before the repaint, which draws at once and would otherwise show the old curve.
    m_history->ClearHistory();
    TrafficGraph->repaint();
    for (QLabel *l : {LabelIncomingS, LabelIncoming, LabelOutgoing, LabelOutgoingS, LabelUptime})
        l->setText(Msg(Msgs::SnmpStop));
}

void TSnmpPage::ShowSnmpData(const TSnmpResults &results)
{
    bool inUsed = false, outUsed = false;
    m_history->GetUsed(inUsed, outUsed);
    double inMax = 0, inAverage = 0, outMax = 0, outAverage = 0;
    // Read before this poll's sample is added below, so the maximum and average describe the
    // earlier polls.
    m_history->GetStats(inMax, inAverage, outMax, outAverage);
    // Rates arrive in bytes: 1000 is shown as 8000 when bits are chosen. The counters are not
    // scaled.
    const double k = Config.SNMPBits ? 8 : 1;
    const QString none = QStringLiteral("-"), noRates = QStringLiteral("-/-/-"), slash = QStringLiteral("/");
    // A direction that is not polled shows dashes, which keeps it apart from a line with no
    // traffic.
    if (inUsed) {
        LabelIncomingS->setText(FormatRate(k * results.InRate, 1) + slash + FormatRate(k * inMax, 1) + slash +
                                FormatRate(k * inAverage, 1));
        LabelIncoming->setText(FormatCounter(results.LastIn));
    } else {
        LabelIncoming->setText(none);
        LabelIncomingS->setText(noRates);
    }
    if (outUsed) {
        LabelOutgoing->setText(FormatCounter(results.LastOut));
        LabelOutgoingS->setText(FormatRate(k * results.OutRate, 2) + slash + FormatRate(k * outMax, 1) + slash +
                                FormatRate(k * outAverage, 1));
    } else {
        LabelOutgoing->setText(none);
        LabelOutgoingS->setText(noRates);
    }
    LabelUptime->setText(FormatUptime(results.UptimeText));
    // Stored without the factor k, so samples taken before and after a change of unit stay
    // comparable. The repaint follows so that the graph includes this sample.
    m_history->AddSample(results.InRate, results.OutRate, Clock::Now().toSecsSinceEpoch());
    TrafficGraph->repaint();
}
