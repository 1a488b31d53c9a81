/*
 * Lays out the DynDNS page inside a given sheet and keeps its labels in step with the client. Each
 * TextsChanged signal makes the page read all its texts from the client again, so it keeps no copy
 * of the registration state. The button handler checks the address, asks before repeating a
 * registration, lifts any hold and then starts the attempt, which blocks until the exchange is
 * over.
 */
#include "DynDnsPage.h"

#include "i18n/Components.h"
#include "i18n/Translator.h"
#include "widgets/MessageBoxes.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
// The page of the tab widget that holds the sheet becomes the current one.
void showSheet(QWidget *sheet)
{
    // A QTabWidget keeps its pages in an inner stacked widget, so the tab widget is not the
    // sheet's direct parent and the loop has to climb. Without a tab widget above, nothing
    // happens.
    for (QWidget *w = sheet->parentWidget(); w; w = w->parentWidget())
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            tabs->setCurrentWidget(sheet);
            return;
        }
}
} // namespace

// The sheet is the QObject parent, so this object is deleted with it. The client is held by
// reference and must outlive the page.
TDynDNSPage::TDynDNSPage(QWidget *sheet, QObject *owner, TDynDNSClient &client, CurrentIPSource currentIP)
    : QObject(sheet), m_sheet(sheet), m_client(client), m_currentIP(std::move(currentIP))
{
    // Several hosts and a stop's advice may need more than the page's height: it scrolls then.
    auto *frame = new QVBoxLayout(sheet);
    frame->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea(sheet);
    scroll->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width, so long labels wrap and grow downwards; that is why
    // the horizontal scroll bar can be off.
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frame->addWidget(scroll);
    auto *content = new QWidget(scroll);
    content->setObjectName(QStringLiteral("DynDNSPageContent"));
    scroll->setWidget(content);
    // QScrollArea::setWidget turns on background filling for its widget, so these calls must come
    // after it to let the sheet's background show through.
    scroll->viewport()->setAutoFillBackground(false);
    content->setAutoFillBackground(false);

    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(16, 14, 8, 8);
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    // Rows are passed explicitly, so the order of creation below need not be the order on screen:
    // the hold label is made last but sits in row 1.
    const auto caption = [&](const char *name, const QString &text, int row) {
        auto *label = OwnComponent(owner, new QLabel(text, content), name);
        grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignTop);
        return label;
    };
    const auto value = [&](const char *name, int row) {
        auto *label = OwnComponent(owner, new QLabel(content), name);
        label->setWordWrap(true); // a long translated caption leaves less room
        grid->addWidget(label, row, 1);
        return label;
    };
    caption("LabelDynDNSCurrentCaption", QStringLiteral("DynDNS - регистрация в текущем сеансе -"), 0);
    m_current = value("LabelDynDNSCurrent", 0);
    // Row 1 is the hold text's, right under the status it explains.
    caption("LabelDynDNSLastCaption", QStringLiteral("DynDNS - последняя регистрация -"), 2);
    m_last = value("LabelDynDNSLast", 2);
    QLabel *currentIPCaption = caption("LabelCurIP1", QStringLiteral("Текущий IP"), 3);
    m_currentIPEdit = OwnComponent(owner, new QLineEdit(content), "CurrentIPEdit1");
    currentIPCaption->setBuddy(m_currentIPEdit); // names the box for screen readers
    m_currentIPEdit->setFixedWidth(121);
    m_currentIPEdit->setReadOnly(true);
    grid->addWidget(m_currentIPEdit, 3, 1, Qt::AlignLeft | Qt::AlignVCenter);
    // The answer per host and what holds automatic registration: the service's words and the
    // program's texts, never markup.
    const auto wide = [&](const char *name, int row) {
        auto *label = OwnComponent(owner, new QLabel(content), name);
        // QLabel's default format guesses rich text from the content, and an HTML answer from the
        // service would then be rendered instead of shown.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(label, row, 0, 1, 2);
        return label;
    };
    m_hosts = wide("LabelDynDNSHosts", 4);
    m_hold = wide("LabelDynDNSHold", 1);
    QFont bold = m_hold->font();
    bold.setBold(true);
    m_hold->setFont(bold);
    grid->setColumnStretch(1, 1);
    // Row 5 is empty and takes the spare height, which keeps the rows above together at the top.
    grid->setRowStretch(5, 1);
    connect(&m_client, &TDynDNSClient::TextsChanged, this, &TDynDNSPage::ShowDynDNSTexts);
    // Fills the labels once by hand, as the client had its texts before this connection existed.
    // All labels must be created by now.
    ShowDynDNSTexts();
}

QString TDynDNSPage::HostsText(const QVector<DynDNSHostResult> &results)
{
    constexpr qsizetype Longest = 80; // an error page's first line stays one line or two
    QStringList lines;
    for (const DynDNSHostResult &result : results) {
        QString answer = result.line.isEmpty() ? Msg(Msgs::DynDNSNoHostAnswer) : result.line.trimmed();
        // A 100-character answer becomes its first 79 characters plus an ellipsis, 80 in all.
        if (answer.size() > Longest)
            answer = answer.left(Longest - 1) + QChar(0x2026);
        lines << result.host + QStringLiteral(": ") + answer;
    }
    return lines.join(QLatin1Char('\n'));
}

void TDynDNSPage::ShowDynDNSTexts()
{
    m_current->setText(m_client.DynDNSStatusText());
    m_last->setText(m_client.DynDNSLastText());
    m_hosts->setText(HostsText(m_client.HostResults()));
    // Hidden while there are no results, so an empty label takes no row in the grid; the hold text
    // below works the same way.
    m_hosts->setVisible(!m_client.HostResults().isEmpty());
    const QString hold = m_client.DynDNSHoldText();
    m_hold->setText(hold);
    m_hold->setVisible(!hold.isEmpty());
}

void TDynDNSPage::ShowCurrentIP(const QString &text)
{
    m_currentIPEdit->setText(text);
}

void TDynDNSPage::DynDNSButtonClick()
{
    // Read once, so the check and the question speak of the same address. The registration itself
    // takes its address from the client's session source.
    const QString ip = m_currentIP();
    QWidget *window = m_sheet->window();
    switch (m_client.CheckButton(ip)) {
    case TDynDNSClient::ButtonCheck::BadSettings:
        MessageBoxes::Show(window, QMessageBox::NoIcon, Msg(Msgs::DynDNSBadSettings));
        return;
    case TDynDNSClient::ButtonCheck::NoAddress:
        MessageBoxes::Show(window, QMessageBox::NoIcon, Msg(Msgs::DynDNSNoAddress));
        return;
    case TDynDNSClient::ButtonCheck::AskRepeat:
        // No is the default button, so a hasty Enter does not repeat a registration the service
        // may count as abuse.
        if (MessageBoxes::Show(window, QMessageBox::Warning, m_client.RepeatQuestion(ip),
                               QMessageBox::Yes | QMessageBox::No, Msg(Msgs::Warning),
                               QMessageBox::No) != QMessageBox::Yes)
            return;
        break;
    case TDynDNSClient::ButtonCheck::Register:
        break;
    }
    // This order matters: RegisterDynDNS would return at once if the hold were still there, and
    // the sheet has to be in front before the blocking exchange so that its status can be seen.
    m_client.StartManualRegistration();
    showSheet(m_sheet);
    m_client.RegisterDynDNS();
}
