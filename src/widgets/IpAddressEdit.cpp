/*
 * Builds four line edits with dots between them and turns them into one address text and back. A
 * validator refuses keystrokes that would leave a part out of range, and the event filter on each
 * part makes a typed dot move the focus instead of entering text.
 */
#include "IpAddressEdit.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

namespace {
// A part takes only what it can store: up to three digits worth at most 255.
class PartValidator final : public QValidator {
public:
    using QValidator::QValidator;
    // An empty part is acceptable so that it can be cleared. The digit check is needed besides
    // toInt, which also takes a sign: "+5" would pass as 5. "256" is refused at its last digit.
    State validate(QString &input, int &) const override
    {
        if (input.isEmpty())
            return Acceptable;
        bool ok = false;
        const int value = input.toInt(&ok);
        const bool digits = std::all_of(input.begin(), input.end(), [](QChar c) { return c.isDigit(); });
        return digits && ok && value <= 255 && input.size() <= 3 ? Acceptable : Invalid;
    }
};
} // namespace

CEditIPAddr::CEditIPAddr(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        if (i > 0)
            layout->addWidget(new QLabel(QStringLiteral("."), this));
        auto *part = new QLineEdit(this);
        part->setValidator(new PartValidator(part));
        part->setMaxLength(3);
        part->setAlignment(Qt::AlignCenter);
        part->setFixedWidth(part->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 8);
        part->installEventFilter(this);
        layout->addWidget(part);
        m_parts[i] = part;
    }
    layout->addStretch();
    setFocusProxy(m_parts[0]);
}

QString CEditIPAddr::text() const
{
    if (std::all_of(m_parts.begin(), m_parts.end(), [](const QLineEdit *p) { return p->text().isEmpty(); }))
        return {};
    QStringList numbers;
    for (const QLineEdit *part : m_parts)
        numbers << QString::number(part->text().toInt());
    return numbers.join(QLatin1Char('.'));
}

void CEditIPAddr::setText(const QString &address)
{
    const QStringList numbers = address.trimmed().split(QLatin1Char('.'));
    for (std::size_t i = 0; i < m_parts.size(); ++i) {
        bool ok = false;
        // Validators don't check text set by code, so the range is tested here. A missing,
        // unreadable or too large number leaves its part empty: "192.168.1" fills three parts and
        // clears the fourth.
        const int value = i < std::size_t(numbers.size()) ? numbers[qsizetype(i)].trimmed().toInt(&ok) : 0;
        m_parts[i]->setText(ok && value >= 0 && value <= 255 ? QString::number(value) : QString());
    }
}

bool CEditIPAddr::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->text() == QLatin1String(".")) {
        const auto at = std::find(m_parts.begin(), m_parts.end(), watched);
        if (at != m_parts.end() && at + 1 != m_parts.end()) {
            (*(at + 1))->setFocus();
            (*(at + 1))->selectAll();
        }
        // The dot is swallowed in the last part too, where there is no next one to go to.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
