#pragma once

#include <QDialog>

class QLabel;
class QPushButton;
class TShadowLabel;

// The about box: name, version and a link to the home page.
class TAboutForm final : public QDialog {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TAboutForm)
public:
    explicit TAboutForm(QWidget *parent = nullptr);

    void VersionLabelMouseEnter();
    void VersionLabelMouseLeave();
    void VersionLabelClick();

protected:
    void showEvent(QShowEvent *event) override; // FormShow

private:
    TShadowLabel *VersionLabel = nullptr;
    TShadowLabel *RxLabelVerNum = nullptr;
};
