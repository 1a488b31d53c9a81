#pragma once

#include <QDialog>

// A window whose content comes with a later feature: it has its name and caption already,
// so the start-up order and the translation hold.
class TPlaceholderForm final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TPlaceholderForm)
public:
    TPlaceholderForm(const QString &name, const QString &caption, QWidget *parent = nullptr);
};
