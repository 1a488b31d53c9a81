/*
 * Builds the controls of the page and connects them to a TUserCommands object. A numbered button
 * takes its list from Config, the command line takes its own text, and both end in run(), which
 * blocks until the commands are done. Output comes back through the line sink given to m_commands
 * and lands in the memo. The numbered buttons get their enabled state and hints from
 * SetupCommandButtons, which has to be called again after the stored lists change.
 */
#include "CommandsPage.h"

#include "i18n/Components.h"
#include "settings/Settings.h"
#include "widgets/MemoLog.h"
#include "widgets/NamedByHint.h"
#include "widgets/SvgIcon.h"
#include "widgets/WaitCursor.h"

#include <QApplication>
#include <QFrame>
#include <QIcon>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int PanelHeight = 23, ButtonHeight = 19, EditHeight = 21;

} // namespace

// The sink is created before the memo exists. It captures this and reads MemoLogCommands only when
// called, so no command may run until the constructor has set that pointer.
TCommandsPage::TCommandsPage(QWidget *sheet, QObject *owner, ModemLink &modem)
    : QObject(sheet), m_commands(modem, [this](const QStringList &lines) { MemoLogCommands->AddLines(lines); })
{
    Panel2 = OwnComponent(owner, new QFrame(sheet), QStringLiteral("Panel2"));
    // The position in this table ties a button to its slot: entry 0 belongs to the button labelled
    // 1, which runs stored list 0.
    void (TCommandsPage::*const clicks[])() = {&TCommandsPage::UButton1Click, &TCommandsPage::UButton2Click,
                                               &TCommandsPage::UButton3Click, &TCommandsPage::UButton4Click,
                                               &TCommandsPage::UButton5Click};
    for (int i = 0; i < 5; ++i) {
        const QString number = QString::number(i + 1);
        QToolButton *button = OwnComponent(owner, new QToolButton(Panel2), QStringLiteral("UButton") + number);
        button->setText(number);
        connect(button, &QToolButton::clicked, this, clicks[i]);
        UButtons[std::size_t(i)] = button;
    }
    EditCommand = OwnComponent(owner, new QLineEdit(Panel2), QStringLiteral("EditCommand"));
    EditCommand->setToolTip(QStringLiteral("Введите сюда команду"));
    NameByHint(EditCommand);
    connect(EditCommand, &QLineEdit::textChanged, this, &TCommandsPage::EditCommandChange);
    // Enter runs the line, as the button would.
    connect(EditCommand, &QLineEdit::returnPressed, this, [this] {
        // Enter reaches the edit line even while the button is disabled, so the button's state is
        // checked here too.
        if (ExecuteCommandButton->isEnabled())
            ExecuteCommandButtonClick();
    });

    ExecuteCommandButton = OwnComponent(owner, new QToolButton(Panel2), QStringLiteral("ExecuteCommandButton"));
    // An icon of our own: the style's would look through the desktop's icon themes first.
    ExecuteCommandButton->setIcon(SvgIcon(QStringLiteral(":/icons/tool_run.svg")));
    ExecuteCommandButton->setToolTip(QStringLiteral("Выполнить команду"));
    NameByHint(ExecuteCommandButton);
    // The line starts empty, and textChanged fires only on a change, so the initial state is set
    // by hand.
    ExecuteCommandButton->setEnabled(false);
    connect(ExecuteCommandButton, &QToolButton::clicked, this, &TCommandsPage::ExecuteCommandButtonClick);
    // Needs the buttons and the edit line to exist, because it reads their size hints.
    placeToolBar();

    MemoLogCommands = OwnComponent(owner, new TMemoLog(sheet), QStringLiteral("MemoLogCommands"));
    MemoLogCommands->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    MemoLogCommands->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    MemoLogCommands->UseWindowBackground();

    auto *layout = new QVBoxLayout(sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel2);
    layout->addWidget(MemoLogCommands);
}

// The designed places; taller than designed only when the desktop's font needs it.
void TCommandsPage::placeToolBar()
{
    const int buttonHeight = std::max(ButtonHeight, UButtons[0]->sizeHint().height());
    const int editHeight = std::max(EditHeight, EditCommand->sizeHint().height());
    // At the designed sizes all three terms are 23. If the buttons need 25 and the edit line stays
    // at 21, the panel becomes 29, with the buttons at 2 and the edit line at 4.
    const int panelHeight = std::max({PanelHeight, buttonHeight + 4, editHeight + 2});
    Panel2->setFixedHeight(panelHeight);
    const int buttonTop = (panelHeight - buttonHeight) / 2;
    for (std::size_t i = 0; i < UButtons.size(); ++i)
        UButtons[i]->setGeometry(5 + 50 * int(i), buttonTop, 46, buttonHeight);
    EditCommand->setGeometry(256, (panelHeight - editHeight) / 2, 184, editHeight);
    ExecuteCommandButton->setGeometry(449, buttonTop, 30, buttonHeight);
}

void TCommandsPage::SetupCommandButtons()
{
    for (std::size_t i = 0; i < UButtons.size(); ++i) {
        const CommandButtonLook look = CommandButtonFor(Config.UCommand[i], Config.UCommandName[i]);
        UButtons[i]->setEnabled(look.enabled);
        if (look.enabled)
            UButtons[i]->setToolTip(look.hint);
    }
}

void TCommandsPage::EditCommandChange()
{
    ExecuteCommandButton->setEnabled(HasCommandText(EditCommand->text()));
}

void TCommandsPage::ExecuteCommandButtonClick()
{
    run(EditCommand->text());
}

// The list is read at the click, so a changed one runs even before SetupCommandButtons refreshes
// the look.
void TCommandsPage::runStored(int index)
{
    run(Config.UCommand[std::size_t(index)]);
}

void TCommandsPage::run(const QString &text)
{
    // Lives to the end of the function and so spans the whole blocking run.
    TWCursor cursor;
    m_commands.RunUserCommands(text);
}
