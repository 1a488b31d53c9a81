/*
 * Builds the alert page from a table of groups and fields, so that captions, setting keys and
 * component names stand in one place. build() walks the table once, makes the control for each
 * field's kind and gives each channel's group a test button. The choices are remembered in
 * m_choices, through which Fill() and Take() move their values; the other controls are listed by
 * AlertPlainControls() for the dialog to handle. showPreset() runs last, as it finds its controls
 * by the names build() gave them.
 */
#include "AlertsPage.h"

#include "AlertChannels.h"
#include "AlertDispatcher.h"
#include "i18n/Components.h"
#include "i18n/Translator.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace {

using namespace Qt::Literals::StringLiterals;

// Decides the control: a check box, a line edit, a line edit with hidden text, a spin box or a
// combo box.
enum class Kind { Check, Text, Secret, Number, Choice };

struct Field {
    Kind kind;
    // key must be known to FindSettingKey(), which build() relies on; control is the component's
    // name.
    const char *key, *control, *caption;
};

// A group of the page: a channel (with its test) or the rules that all channels follow. A new
// channel is a new group here and a row of AlertChannelRows().
struct Group {
    const char *name, *caption;
    std::vector<Field> fields;
    // Null for a group of rules: build() then makes no test button and lays the group across the
    // page below the channels.
    const char *channel = nullptr; // the channel its test button sends on
    const char *testButton = nullptr, *testAnswer = nullptr;
};

// The order is the order on the page. The channels must come before the group of rules, whose
// width is the number of channels placed so far. The captions are UTF-8, the keys and names
// Latin-1.
const std::vector<Group> &groups()
{
    static const std::vector<Group> all{
        {"GroupAlertWebhook",
         "Вебхук",
         {{Kind::Check, "WebhookOn", "CheckBoxWebhookOn", "Отправлять тревоги и отбои"},
          {Kind::Choice, "WebhookPreset", "ComboWebhookPreset", "Служба"},
          {Kind::Text, "WebhookUrl", "EditWebhookUrl", "Адрес (URL)"},
          {Kind::Secret, "WebhookToken", "EditWebhookToken", "Токен"},
          {Kind::Text, "WebhookChat", "EditWebhookChat", "Чат Telegram"},
          {Kind::Check, "WebhookNotices", "CheckBoxWebhookNotices", "Уведомления"},
          {Kind::Check, "WebhookWarnings", "CheckBoxWebhookWarnings", "Предупреждения"},
          {Kind::Check, "WebhookFaults", "CheckBoxWebhookFaults", "Аварии"}},
         "webhook",
         "ButtonWebhookTest",
         "LabelWebhookTest"},
        {"GroupAlertMail",
         "Электронная почта",
         {{Kind::Check, "MailOn", "CheckBoxMailOn", "Отправлять тревоги и отбои"},
          {Kind::Text, "MailServer", "EditMailServer", "Сервер SMTP"},
          {Kind::Number, "MailPort", "SpinMailPort", "Порт"},
          {Kind::Choice, "MailSecurity", "ComboMailSecurity", "Шифрование"},
          {Kind::Text, "MailUser", "EditMailUser", "Логин"},
          {Kind::Secret, "MailPassword", "EditMailPassword", "Пароль"},
          {Kind::Text, "MailFrom", "EditMailFrom", "От кого"},
          {Kind::Text, "MailTo", "EditMailTo", "Кому (через запятую)"},
          {Kind::Check, "MailNotices", "CheckBoxMailNotices", "Уведомления"},
          {Kind::Check, "MailWarnings", "CheckBoxMailWarnings", "Предупреждения"},
          {Kind::Check, "MailFaults", "CheckBoxMailFaults", "Аварии"}},
         "mail",
         "ButtonMailTest",
         "LabelMailTest"},
        {"GroupAlertDelivery",
         "Доставка",
         {{Kind::Number, "AlertQuietStart", "SpinAlertQuietStart",
           "Тихие часы: начало, ч (уведомления и предупреждения ждут)"},
          {Kind::Number, "AlertQuietEnd", "SpinAlertQuietEnd", "Тихие часы: конец, ч"},
          {Kind::Number, "AlertOutboxLimit", "SpinAlertOutboxLimit", "Сообщений в очереди, не больше"},
          {Kind::Text, "AlertCaFile", "EditAlertCaFile", "Свой корневой сертификат (файл PEM)"}}},
    };
    return all;
}

} // namespace

// The items of a choice: the setting's value and the caption shown.
struct AlertsPage::Choice {
    // Matches the key of a Field of kind Choice; a combo box without such a match would stay empty
    // and be missed by Fill() and Take().
    const char *key;
    std::vector<std::pair<QString, QString>> (*items)();
};

namespace {

std::vector<std::pair<QString, QString>> presetItems()
{
    std::vector<std::pair<QString, QString>> items;
    // The preset's key is what the settings store, and what showPreset() looks the preset up by.
    for (const WebhookPreset &preset : WebhookPresets())
        items.emplace_back(QLatin1String(preset.key), QLatin1String(preset.caption));
    return items;
}

std::vector<std::pair<QString, QString>> securityItems()
{
    return {{u"starttls"_s, u"STARTTLS"_s}, {u"tls"_s, u"TLS"_s}};
}

} // namespace

const std::vector<std::pair<const char *, const char *>> &AlertPlainControls()
{
    // Made once from the same table as the page, so a new plain field reaches the dialog without
    // another list to keep up. The pointers are to string literals and stay valid.
    static const std::vector<std::pair<const char *, const char *>> pairs = [] {
        std::vector<std::pair<const char *, const char *>> all;
        for (const Group &group : groups())
            for (const Field &field : group.fields)
                if (field.kind != Kind::Choice)
                    all.emplace_back(field.key, field.control);
        return all;
    }();
    return pairs;
}

// As a child of the sheet, the page is destroyed with it and needs no other owner.
AlertsPage::AlertsPage(QObject *owner, QWidget *sheet, std::function<SConfig()> shown)
    : QObject(sheet), m_owner(owner), m_shown(std::move(shown))
{
    build(sheet);
}

AlertsPage::~AlertsPage() = default;

void AlertsPage::build(QWidget *sheet)
{
    // Static because m_choices keeps pointers to these elements after build() has returned.
    static const Choice choices[] = {{"WebhookPreset", presetItems}, {"MailSecurity", securityItems}};
    const auto own = [this](auto *component, const char *name) {
        return OwnComponent(m_owner, component, QLatin1String(name));
    };
    auto *page = new QGridLayout(sheet);
    int column = 0;
    for (const Group &group : groups()) {
        auto *box = own(new QGroupBox(QString::fromUtf8(group.caption), sheet), group.name);
        auto *grid = new QGridLayout(box);
        int line = 0;
        // The row that neighbouring check boxes share, null when none is open. In the webhook
        // group the first check box stands alone in row 0, the four fields take rows 1 to 4 and
        // the three severities share row 5.
        QHBoxLayout *checks = nullptr;
        for (const Field &field : group.fields) {
            const SettingKey *key = FindSettingKey(QString::fromLatin1(field.key));
            Q_ASSERT(key);
            const QString caption = QString::fromUtf8(field.caption);
            if (field.kind == Kind::Check) {
                if (!checks) {
                    checks = new QHBoxLayout;
                    grid->addLayout(checks, line++, 0, 1, 2);
                }
                checks->addWidget(own(new QCheckBox(caption, box), field.control));
                continue;
            }
            // Another kind of field ends the row; the stretch keeps its boxes to the left, and the
            // next check box opens a new row.
            if (checks)
                checks->addStretch();
            checks = nullptr;
            QWidget *control = nullptr;
            if (field.kind == Kind::Number) {
                auto *spin = new QSpinBox(box);
                // The setting's own limits, so the spin box can't show or return a value outside
                // them.
                spin->setRange(key->Minimum, key->Maximum);
                control = spin;
            } else if (field.kind == Kind::Choice) {
                auto *combo = new QComboBox(box);
                for (const Choice &choice : choices)
                    if (qstrcmp(choice.key, field.key) == 0) {
                        // The value goes in as the item's data, the caption as its text, so the
                        // settings don't depend on what is shown.
                        for (const auto &[value, shownAs] : choice.items())
                            combo->addItem(shownAs, value);
                        m_choices.emplace_back(&choice, combo);
                    }
                control = combo;
            } else {
                auto *edit = new QLineEdit(box);
                if (field.kind == Kind::Secret)
                    edit->setEchoMode(QLineEdit::Password);
                // Room for about 28 characters in whatever font is used.
                edit->setMinimumWidth(edit->fontMetrics().horizontalAdvance(u'x') * 28);
                control = edit;
            }
            own(control, field.control);
            // The label's name is derived from the control's: "EditWebhookUrl" gets
            // "LabelEditWebhookUrl".
            grid->addWidget(own(new QLabel(caption, box), QByteArray("Label").append(field.control).constData()), line,
                            0);
            grid->addWidget(control, line++, 1, Qt::AlignLeft);
        }
        // The row is still open when a group ends in check boxes, as both channels do.
        if (checks)
            checks->addStretch();
        if (group.channel) {
            auto *button = own(new QPushButton(u"Отправить проверку"_s, box), group.testButton);
            auto *answer = own(new QLabel(box), group.testAnswer);
            // The answer can be a long reason of a failure, which would otherwise widen the page.
            answer->setWordWrap(true);
            grid->addWidget(button, line, 0, Qt::AlignLeft);
            grid->addWidget(answer, line++, 1);
            connect(button, &QPushButton::clicked, this,
                    [this, channel = QString::fromLatin1(group.channel), answer] { test(channel, answer); });
            // Channels side by side, the rules below them.
            page->addWidget(box, 0, column++, Qt::AlignTop);
        } else {
            // With two channels in columns 0 and 1 of the first row, this spans both columns of
            // the second.
            page->addWidget(box, 1, 0, 1, column);
        }
        grid->setColumnStretch(1, 1);
    }
    // The empty third row takes the spare height, so the groups stay at the top.
    page->setRowStretch(2, 1);
    showPreset(sheet);
}

// The URL the chosen form wants, as the address field's hint; the chat only for Telegram.
void AlertsPage::showPreset(QWidget *sheet)
{
    auto *combo = sheet->findChild<QComboBox *>(u"ComboWebhookPreset"_s);
    auto *url = sheet->findChild<QLineEdit *>(u"EditWebhookUrl"_s);
    auto *chat = sheet->findChild<QLineEdit *>(u"EditWebhookChat"_s);
    const auto show = [combo, url, chat] {
        const WebhookPreset *preset = WebhookPresetNamed(combo->currentData().toString());
        // Without a known preset the address has no hint and the chat is disabled.
        url->setPlaceholderText(preset ? QLatin1String(preset->urlHint) : QLatin1String());
        chat->setEnabled(preset && preset->chat);
    };
    connect(combo, &QComboBox::currentIndexChanged, this, show);
    // The signal reports later changes only, so the state at the start is set by hand.
    show();
}

void AlertsPage::test(const QString &channel, QLabel *answer)
{
    answer->setText(Msg(Msgs::AlertTestSending));
    // The settings are read at the click, so the test uses what the dialog shows at that moment,
    // and later edits don't touch it.
    auto *sent = new AlertTest(channel, m_shown());
    sent->setParent(this); // a test under way when the dialog goes is told to end, and waited for
    // The label is the receiver, so the connection ends with it and no answer is written to a
    // label already gone.
    connect(sent, &AlertTest::Finished, answer, [answer, sent](const QString &text) {
        answer->setText(text);
        // Deleted later, not at once, as the object is still emitting its signal here.
        sent->deleteLater();
    });
}

void AlertsPage::Fill(const SConfig &config)
{
    // findData() gives -1 for a value not in the list; the first item is chosen then, so the combo
    // box is never left without a choice.
    for (const auto &[choice, combo] : m_choices)
        combo->setCurrentIndex(
            std::max(0, combo->findData(FindSettingKey(QString::fromLatin1(choice->key))->Get(config))));
}

void AlertsPage::Take(SConfig &config) const
{
    // The inverse of Fill(): the item's data is stored, not its caption.
    for (const auto &[choice, combo] : m_choices)
        FindSettingKey(QString::fromLatin1(choice->key))->Set(config, combo->currentData());
}
