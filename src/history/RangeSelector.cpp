/*
 * Lets the user pick the time range of a sheet with buttons for recent spans and two date edits,
 * and signals what to read. Buttons, edits and outside calls set m_range and go through read(),
 * which works out both ends for the current time, updates the controls and emits ReadDue. A
 * request made while the sheet is hidden is noted in m_stale and served when the sheet is shown.
 * Typed dates take effect after a short pause.
 */
#include "RangeSelector.h"

#include "base/Clock.h"
#include "i18n/Components.h"
#include "widgets/NamedByHint.h"

#include <QBoxLayout>
#include <QDateTimeEdit>
#include <QEvent>
#include <QLocale>
#include <QToolButton>

namespace {

// A change in either edit starts this wait over, so typing a date leads to one read after 400 ms
// of quiet, not one per keystroke.
constexpr int SettleMs = 400;

struct SpanButton {
    PlotRange::Span span;
    const char *name, *caption, *hint; // UTF-8
};

constexpr SpanButton spanButtons[] = {
    {PlotRange::Span::Hours6, "Range6h", "6 ч", "Последние 6 часов"},
    {PlotRange::Span::Hours24, "Range24h", "24 ч", "Последние 24 часа"},
    {PlotRange::Span::Days7, "Range7d", "7 д", "Последние 7 дней"},
    {PlotRange::Span::Days30, "Range30d", "30 д", "Последние 30 дней"},
};

qint64 nowSeconds()
{
    return Clock::Now().toSecsSinceEpoch();
}

// The regional short date with a two-digit year, and a 24-hour time: the edits stay narrow.
QString editFormat()
{
    QString date = QLocale().dateFormat(QLocale::ShortFormat);
    // A pattern of dd.MM.yyyy becomes dd.MM.yy HH:mm; one that already has a two-digit year is
    // left as it is.
    date.replace(QLatin1String("yyyy"), QLatin1String("yy"));
    return date + QStringLiteral(" HH:mm");
}

} // namespace

RangeSelector::RangeSelector(QWidget *sheet, QObject *owner, QBoxLayout *row, const QString &prefix,
                             const QVector<PlotRange::Span> &spans)
    : QObject(sheet), m_sheet(sheet)
{
    // The buttons follow the order of the table, whatever order spans has.
    for (const SpanButton &entry : spanButtons) {
        if (!spans.contains(entry.span))
            continue;
        auto *button = OwnComponent(owner, new QToolButton(sheet), prefix + QLatin1String(entry.name));
        button->setText(QString::fromUtf8(entry.caption));
        button->setToolTip(QString::fromUtf8(entry.hint));
        button->setCheckable(true);
        button->setFixedHeight(ControlHeight);
        connect(button, &QToolButton::clicked, this, [this, span = entry.span] { ShowLast(span); });
        row->addWidget(button);
        m_buttons.append({entry.span, button});
    }
    row->addSpacing(2);
    FromEdit = edit(owner, row, prefix + QStringLiteral("From"), QStringLiteral("Начало показанного периода"));
    ToEdit = edit(owner, row, prefix + QStringLiteral("To"), QStringLiteral("Конец показанного периода"));
    m_editsSettle.setSingleShot(true);
    m_editsSettle.setInterval(SettleMs);
    connect(&m_editsSettle, &QTimer::timeout, this, &RangeSelector::applyEdits);
    sheet->installEventFilter(this);
    showSelection(From(), To());
    // Made on a sheet in view (its page built when first shown): read as when it is shown, once
    // the page has connected to ReadDue.
    if (sheet->isVisible())
        QMetaObject::invokeMethod(this, &RangeSelector::sheetShown, Qt::QueuedConnection);
}

QDateTimeEdit *RangeSelector::edit(QObject *owner, QBoxLayout *row, const QString &name, const QString &hint)
{
    auto *e = OwnComponent(owner, new QDateTimeEdit(m_sheet), name);
    e->setDisplayFormat(editFormat());
    e->setCalendarPopup(true);
    e->setToolTip(hint);
    NameByHint(e);
    e->setFixedHeight(ControlHeight);
    connect(e, &QDateTimeEdit::dateTimeChanged, &m_editsSettle, qOverload<>(&QTimer::start));
    row->addWidget(e);
    return e;
}

qint64 RangeSelector::From() const
{
    return m_range.From(nowSeconds());
}

qint64 RangeSelector::To() const
{
    return m_range.To(nowSeconds());
}

QToolButton *RangeSelector::Button(PlotRange::Span span) const
{
    for (const auto &[s, button] : m_buttons)
        if (s == span)
            return button;
    // Reached for a span the constructor was not given, and for Custom, which has no button:
    // callers have to expect null.
    return nullptr;
}

void RangeSelector::ShowLast(PlotRange::Span span)
{
    // Custom pins the range now in view: a rolling 24 hours becomes two fixed times that no longer
    // move with the clock.
    m_range = span == PlotRange::Span::Custom ? PlotRange::Between(From(), To()) : PlotRange::Last(span);
    // An edit still waiting to settle would otherwise replace this choice a moment later.
    m_editsSettle.stop();
    emit RangeChosen();
    read();
}

void RangeSelector::ShowBetween(qint64 from, qint64 to)
{
    m_range = PlotRange::Between(from, to);
    m_editsSettle.stop();
    emit RangeChosen();
    read();
}

void RangeSelector::Refresh()
{
    if (m_range.IncludesNow(nowSeconds()))
        ReadAgain();
}

void RangeSelector::ReadAgain()
{
    // Before the first read, or while the sheet is hidden, the request is just noted. Several of
    // them end in a single read by sheetShown().
    if (m_readOnce && m_sheet->isVisible())
        read();
    else
        m_stale = true;
}

void RangeSelector::read()
{
    // One reading of the clock serves both ends, so a rolling range keeps its exact length.
    const qint64 now = nowSeconds();
    const qint64 from = m_range.From(now), to = m_range.To(now);
    // Cleared before ReadDue goes out, so that a request noted by one of its slots is not lost.
    m_stale = false;
    m_readOnce = true;
    showSelection(from, to);
    emit ReadDue(from, to);
}

void RangeSelector::showSelection(qint64 from, qint64 to)
{
    for (const auto &[span, button] : m_buttons)
        button->setChecked(m_range.Kind() == span);
    if (FromEdit->hasFocus() || ToEdit->hasFocus())
        return; // the user is typing there
    for (const auto &[edit, time] : {std::pair{FromEdit, from}, std::pair{ToEdit, to}}) {
        // Unblocked, the new value would start the settle timer, and applyEdits() would then turn
        // a rolling range into a custom one.
        const QSignalBlocker quiet(edit);
        edit->setDateTime(QDateTime::fromSecsSinceEpoch(time));
    }
}

void RangeSelector::applyEdits()
{
    // The edits show minutes: the end's minute is included whole.
    ShowBetween(FromEdit->dateTime().toSecsSinceEpoch(), ToEdit->dateTime().toSecsSinceEpoch() + 59);
}

void RangeSelector::FitTexts()
{
    // Widths come from the current texts and font, so this has to run again after either changes.
    for (const auto &[span, button] : m_buttons)
        button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + 10);
    for (QDateTimeEdit *edit : {FromEdit, ToEdit})
        edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(edit->text()) + 30);
}

void RangeSelector::sheetShown()
{
    // The window the sheet ends up in: activating it again after the settings dialog, where the
    // language may have changed, refreshes the composed texts.
    if (QWidget *window = m_sheet->window(); window != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = window;
        // A sheet that is its own window already has this filter from the constructor.
        if (window != m_sheet)
            window->installEventFilter(this);
    }
    if (m_stale)
        read();
    else
        emit TextsDue();
}

// Activation of the window counts while the sheet is visible; a hidden one catches up in
// sheetShown() when it is shown.
bool RangeSelector::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_sheet && event->type() == QEvent::Show)
        sheetShown();
    else if ((watched == m_sheet && event->type() == QEvent::LanguageChange) ||
             (watched == m_watchedWindow && event->type() == QEvent::WindowActivate && m_sheet->isVisible()))
        emit TextsDue();
    // The base returns false, so the events are merely observed and go on to their widget.
    return QObject::eventFilter(watched, event);
}
