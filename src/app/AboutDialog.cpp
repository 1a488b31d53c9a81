/*
 * Lays out a fixed-size about box by hand and makes its name label act as a link. The constructor
 * creates the controls, ties the label's mouse signals to the underline and link handlers, and
 * registers the controls under their object names. The version number and the places that depend
 * on text widths wait for showEvent, which sets them at every showing.
 */
#include "AboutDialog.h"

#include "i18n/Components.h"
#include "monitor/Product.h"
#include "widgets/FixedDialogFrame.h"
#include "widgets/ShadowLabel.h"
#include "widgets/SvgIcon.h"

#include <QDesktopServices>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QUrl>

TAboutForm::TAboutForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("О Программе"));
    setFixedSize(347, 164);
    UseFixedDialogFrame(this);

    auto *bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    bevel->setGeometry(8, 8, 331, 117);

    auto *image = new QLabel(this);
    image->setObjectName(QStringLiteral("Image1"));
    image->setGeometry(14, 14, 100, 105);
    image->setAlignment(Qt::AlignCenter);
    image->setPixmap(SvgIcon(QStringLiteral(":/icons/modem_green.svg")).pixmap(96, 96));

    // The two spaces at the end are the gap before the number, whose label showEvent puts flush
    // against this one.
    VersionLabel = new TShadowLabel(QStringLiteral("Tarsel Monintor Версия  "), this);
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    VersionLabel->setCursor(Qt::PointingHandCursor);
    VersionLabel->setToolTip(QString::fromUtf8(Product::HomePage));
    VersionLabel->move(124, 56);
    VersionLabel->adjustSize();

    // Holds a placeholder until showEvent writes the version.
    RxLabelVerNum = new TShadowLabel(QStringLiteral("0.00"), this);
    RxLabelVerNum->setObjectName(QStringLiteral("RxLabelVerNum"));

    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setGeometry(136, 132, 75, 25);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    connect(VersionLabel, &TShadowLabel::MouseEnter, this, &TAboutForm::VersionLabelMouseEnter);
    connect(VersionLabel, &TShadowLabel::MouseLeave, this, &TAboutForm::VersionLabelMouseLeave);
    connect(VersionLabel, &TShadowLabel::Clicked, this, &TAboutForm::VersionLabelClick);

    // The pointers have different types, so the list names their common base.
    for (QObject *c : std::initializer_list<QObject *>{bevel, image, VersionLabel, RxLabelVerNum, ok})
        RegisterComponent(this, c);
}

void TAboutForm::showEvent(QShowEvent *event)
{
    RxLabelVerNum->setText(QString::fromUtf8(Product::Version)); // after translation: fixed
    VersionLabel->adjustSize();
    RxLabelVerNum->adjustSize();
    // Needs both sizes settled first. QRect's right() is left + width - 1: a label at 124 that is
    // 150 wide ends at 273, and the number starts at 274.
    RxLabelVerNum->move(VersionLabel->geometry().right() + 1, VersionLabel->y());
    QDialog::showEvent(event);
}

void TAboutForm::VersionLabelMouseEnter()
{
    // font() gives a font that cannot be changed in place, so a copy is changed and set back.
    QFont font = VersionLabel->font();
    font.setUnderline(true);
    VersionLabel->setFont(font);
}

void TAboutForm::VersionLabelMouseLeave()
{
    QFont font = VersionLabel->font(); // no style at all
    font.setUnderline(false);
    font.setBold(false);
    font.setItalic(false);
    font.setStrikeOut(false);
    VersionLabel->setFont(font);
}

void TAboutForm::VersionLabelClick()
{
    QDesktopServices::openUrl(QUrl(QString::fromUtf8(Product::HomePage)));
}
