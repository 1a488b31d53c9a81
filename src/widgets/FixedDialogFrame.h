#pragma once

#include <QWidget>

// A dialog of one fixed size: title and close button, no maximise button. The hints take
// effect only with Qt::CustomizeWindowHint; without it the window manager offers its defaults.
inline void UseFixedDialogFrame(QWidget *dialog)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
}
