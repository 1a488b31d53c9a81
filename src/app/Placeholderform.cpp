/*
 * Builds a small captioned dialog with nothing but a Close button, which dismisses it.
 */
#include "Placeholderform.h"

#include <QDialogButtonBox>
#include <QVBoxLayout>

TPlaceholderForm::TPlaceholderForm(const QString &name, const QString &caption, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(name);
    setWindowTitle(caption);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Close has the reject role, so the box announces it through rejected.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(buttons);
    resize(320, 120);
}
