#pragma once

#include "UserCommands.h"

#include <QObject>
#include <array>

class ModemLink;
class QFrame;
class QLineEdit;
class QToolButton;
class QWidget;
class TMemoLog;

// The Commands page: five stored command lists and a command line, answers in the memo.
class TCommandsPage final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TCommandsPage)
public:
    // Builds the page's controls into sheet (and becomes its child); owner gets the components.
    TCommandsPage(QWidget *sheet, QObject *owner, ModemLink &modem);

    // The buttons follow the stored lists: enabled when set, the list's name (or the list) as hint.
    void SetupCommandButtons();

    void UButton1Click() { runStored(0); }
    void UButton2Click() { runStored(1); }
    void UButton3Click() { runStored(2); }
    void UButton4Click() { runStored(3); }
    void UButton5Click() { runStored(4); }
    void EditCommandChange();
    void ExecuteCommandButtonClick();

    TMemoLog *Memo() const { return MemoLogCommands; }

private:
    void placeToolBar();
    void runStored(int index);
    void run(const QString &text);

    TUserCommands m_commands;
    QFrame *Panel2 = nullptr;
    std::array<QToolButton *, 5> UButtons{};
    QLineEdit *EditCommand = nullptr;
    QToolButton *ExecuteCommandButton = nullptr;
    TMemoLog *MemoLogCommands = nullptr;
};
