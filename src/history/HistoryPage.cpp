#include "HistoryPage.h"

#include "HistoryChart.h"
#include "HistoryCsv.h"
#include "PlotData.h"
#include "base/Clock.h"
#include "i18n/Components.h"
#include "i18n/Translator.h"
#include "widgets/MessageBoxes.h"
#include "widgets/NamedByHint.h"

#include <QDateTimeEdit>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QSaveFile>
#include <QTextStream>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int ButtonHeight = 21;
constexpr int SettleMs = 400;

qint64 nowSeconds()
{
    return Clock::Now().toSecsSinceEpoch();
}

// The regional short date with a two-digit year, and a 24-hour time: the edits stay narrow.
QString editFormat()
{
    QString date = QLocale().dateFormat(QLocale::ShortFormat);
    date.replace(QLatin1String("yyyy"), QLatin1String("yy"));
    return date + QStringLiteral(" HH:mm");
}

} // namespace

HistoryPage::HistoryPage(QWidget *sheet, QObject *owner, Reader read)
    : QObject(sheet), m_sheet(sheet), m_read(std::move(read))
{
    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(3, 2, 3, 2);
    layout->setSpacing(2);
    buildSelector(owner);
    Chart = new HistoryChart(sheet);
    Chart->setObjectName(QStringLiteral("HistoryChart"));
    layout->addWidget(Chart, 1);
    buildSummary();
    connect(Chart, &HistoryChart::ColumnsChanged, this, [this] {
        if (m_readOnce && m_sheet->isVisible())
            readRange();
        else
            m_stale = true;
    });
    m_editsSettle.setSingleShot(true);
    m_editsSettle.setInterval(SettleMs);
    connect(&m_editsSettle, &QTimer::timeout, this, &HistoryPage::applyEdits);
    sheet->installEventFilter(this);
    showSelection(m_range.From(nowSeconds()), m_range.To(nowSeconds()));
    ShowTexts();
}

void HistoryPage::buildSelector(QObject *owner)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(2);
    HistoryRange6h = spanButton(owner, "HistoryRange6h", QStringLiteral("6 ч"), QStringLiteral("Последние 6 часов"),
                                PlotRange::Span::Hours6);
    HistoryRange24h = spanButton(owner, "HistoryRange24h", QStringLiteral("24 ч"), QStringLiteral("Последние 24 часа"),
                                 PlotRange::Span::Hours24);
    HistoryRange7d = spanButton(owner, "HistoryRange7d", QStringLiteral("7 д"), QStringLiteral("Последние 7 дней"),
                                PlotRange::Span::Days7);
    HistoryRange30d = spanButton(owner, "HistoryRange30d", QStringLiteral("30 д"), QStringLiteral("Последние 30 дней"),
                                 PlotRange::Span::Days30);
    for (QToolButton *button : {HistoryRange6h, HistoryRange24h, HistoryRange7d, HistoryRange30d})
        row->addWidget(button);
    row->addSpacing(2);

    const auto edit = [&](const char *name, const QString &hint) {
        auto *e = OwnComponent(owner, new QDateTimeEdit(m_sheet), QLatin1String(name));
        e->setDisplayFormat(editFormat());
        e->setCalendarPopup(true);
        e->setToolTip(hint);
        NameByHint(e);
        e->setFixedHeight(ButtonHeight);
        connect(e, &QDateTimeEdit::dateTimeChanged, this, &HistoryPage::editsChanged);
        row->addWidget(e);
        return e;
    };
    HistoryFrom = edit("HistoryFrom", QStringLiteral("Начало показанного периода"));
    HistoryTo = edit("HistoryTo", QStringLiteral("Конец показанного периода"));
    row->addStretch(1);

    HistoryExport = OwnComponent(owner, new QToolButton(m_sheet), QStringLiteral("HistoryExport"));
    HistoryExport->setText(QStringLiteral("Экспорт CSV..."));
    HistoryExport->setToolTip(QStringLiteral("Записать показанный период в файл CSV"));
    HistoryExport->setFixedHeight(ButtonHeight);
    connect(HistoryExport, &QToolButton::clicked, this, &HistoryPage::ExportCsv);
    row->addWidget(HistoryExport);
    static_cast<QBoxLayout *>(m_sheet->layout())->addLayout(row);
}

QToolButton *HistoryPage::spanButton(QObject *owner, const char *name, const QString &caption, const QString &hint,
                                     PlotRange::Span span)
{
    auto *button = OwnComponent(owner, new QToolButton(m_sheet), QLatin1String(name));
    button->setText(caption);
    button->setToolTip(hint);
    button->setCheckable(true);
    button->setFixedHeight(ButtonHeight);
    connect(button, &QToolButton::clicked, this, [this, span] { ShowLast(span); });
    return button;
}

void HistoryPage::buildSummary()
{
    auto *grid = new QGridLayout;
    grid->setContentsMargins(2, 0, 0, 0);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(0);
    QFont small = m_sheet->font();
    small.setPixelSize(10);
    static const char *const names[] = {"HistoryResyncs", "HistoryLongestSync", "HistoryMinMargin", "HistoryCrc",
                                        "HistoryCoverage"};
    for (size_t i = 0; i < SummaryLabels.size(); ++i) {
        auto *label = new QLabel(m_sheet);
        label->setObjectName(QLatin1String(names[i]));
        label->setFont(small);
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed); // a long text is cut, not the plots
        SummaryLabels[i] = label;
    }
    grid->addWidget(SummaryLabels[0], 0, 0);
    grid->addWidget(SummaryLabels[1], 0, 1);
    grid->addWidget(SummaryLabels[2], 1, 0);
    grid->addWidget(SummaryLabels[4], 1, 1);
    grid->addWidget(SummaryLabels[3], 2, 0, 1, 2);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    static_cast<QBoxLayout *>(m_sheet->layout())->addLayout(grid);
}

void HistoryPage::ShowLast(PlotRange::Span span)
{
    m_range = span == PlotRange::Span::Custom ? PlotRange::Between(m_range.From(nowSeconds()), m_range.To(nowSeconds()))
                                              : PlotRange::Last(span);
    m_editsSettle.stop();
    readRange();
}

void HistoryPage::ShowBetween(qint64 from, qint64 to)
{
    m_range = PlotRange::Between(from, to);
    m_editsSettle.stop();
    readRange();
}

void HistoryPage::Refresh()
{
    if (!m_range.IncludesNow(nowSeconds()))
        return;
    if (!m_sheet->isVisible()) {
        m_stale = true;
        return;
    }
    readRange();
}

void HistoryPage::readRange()
{
    const qint64 now = nowSeconds();
    const qint64 from = m_range.From(now), to = m_range.To(now);
    // One pass over the rows as they are read: the range never sits in memory.
    PlotData data(from, to, Chart->Columns());
    if (m_read)
        m_read(from, to, data);
    m_summary = data.Summary();
    Chart->SetData(data.Columns());
    m_stale = false;
    m_readOnce = true;
    showSelection(from, to);
    ShowTexts();
}

void HistoryPage::showSelection(qint64 from, qint64 to)
{
    const std::pair<QToolButton *, PlotRange::Span> buttons[] = {{HistoryRange6h, PlotRange::Span::Hours6},
                                                                 {HistoryRange24h, PlotRange::Span::Hours24},
                                                                 {HistoryRange7d, PlotRange::Span::Days7},
                                                                 {HistoryRange30d, PlotRange::Span::Days30}};
    for (const auto &[button, span] : buttons)
        button->setChecked(m_range.Kind() == span);
    if (HistoryFrom->hasFocus() || HistoryTo->hasFocus())
        return; // the user is typing there
    for (const auto &[edit, time] : {std::pair{HistoryFrom, from}, std::pair{HistoryTo, to}}) {
        const QSignalBlocker quiet(edit);
        edit->setDateTime(QDateTime::fromSecsSinceEpoch(time));
    }
}

void HistoryPage::editsChanged()
{
    m_editsSettle.start();
}

void HistoryPage::applyEdits()
{
    // The edits show minutes: the end's minute is included whole.
    ShowBetween(HistoryFrom->dateTime().toSecsSinceEpoch(), HistoryTo->dateTime().toSecsSinceEpoch() + 59);
}

void HistoryPage::fitSelector()
{
    // Narrower than the style's hints where the row needs it: the texts themselves stay whole.
    for (QToolButton *button : {HistoryRange6h, HistoryRange24h, HistoryRange7d, HistoryRange30d})
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 10);
    for (QDateTimeEdit *edit : {HistoryFrom, HistoryTo})
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(edit->text()) + 30);
}

void HistoryPage::ShowTexts()
{
    fitSelector();
    Chart->UpdateTexts();
    const QStringList texts = SummaryTexts(m_summary);
    for (size_t i = 0; i < SummaryLabels.size(); ++i) {
        const QString text = m_readOnce ? texts.value(qsizetype(i)) : QString();
        SummaryLabels[i]->setText(text);
        SummaryLabels[i]->setToolTip(text); // the whole text where the label cuts it
    }
}

bool HistoryPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_sheet && event->type() == QEvent::Show) {
        // The window the sheet ends up in: activating it again after the settings dialog, where
        // the language may have changed, refreshes the composed texts.
        if (QWidget *window = m_sheet->window(); window != m_watchedWindow) {
            if (m_watchedWindow)
                m_watchedWindow->removeEventFilter(this);
            m_watchedWindow = window;
            if (window != m_sheet)
                window->installEventFilter(this);
        }
        if (m_stale)
            readRange();
        else
            ShowTexts();
    } else if ((watched == m_sheet && event->type() == QEvent::LanguageChange) ||
               (watched == m_watchedWindow && event->type() == QEvent::WindowActivate && m_sheet->isVisible())) {
        ShowTexts();
    }
    return QObject::eventFilter(watched, event);
}

void HistoryPage::ExportCsv()
{
    const qint64 now = nowSeconds();
    const qint64 from = m_range.From(now), to = m_range.To(now);
    const QString suggested =
        QDir::home().filePath(QStringLiteral("tarmon-history-%1.csv")
                                  .arg(QDateTime::fromSecsSinceEpoch(from).toString(QStringLiteral("yyyyMMdd-HHmm"))));
    const QString path = ChooseExportPath
                             ? ChooseExportPath(suggested)
                             : QFileDialog::getSaveFileName(m_sheet->window(), Msg(Msgs::HistoryExportCaption),
                                                            suggested, Msg(Msgs::HistoryCsvFiles));
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    QString failure;
    if (!file.open(QIODevice::WriteOnly)) {
        failure = file.errorString();
    } else {
        QTextStream out(&file);
        out.setEncoding(QStringConverter::Utf8);
        WriteHistoryCsvHeader(out);
        HistoryCsvWriter writer(out);
        if (m_read)
            m_read(from, to, writer);
        out.flush();
        if (out.status() != QTextStream::Ok || !file.commit())
            failure = file.errorString();
    }
    if (!failure.isEmpty())
        MessageBoxes::Show(m_sheet->window(), QMessageBox::Critical,
                           Msg(Msgs::HistoryExportFailed).arg(QDir::toNativeSeparators(path), failure));
}
