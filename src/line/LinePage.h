#pragma once

#include "LineDiagnostics.h"

#include <QObject>
#include <functional>

class ModemLink;
class QFrame;
class QLabel;
class QToolButton;
class QWidget;
class TBitTable;

// The Line page: line statistics on demand and as the monitor reads them, the (hidden) modulation
// buttons and the button of the bits-per-tone dialog. Builds its controls into the page sheet it is given.
class TLinePage final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TLinePage)
public:
    // owner: the window whose component list the translator walks. pppoeOn tells whether the
    // PPPoE session is up; openBitsBin shows the bits-per-tone dialog of table modally. With
    // tonesRead, the per-tone files are read too before it opens, and handed to it.
    TLinePage(QWidget *sheet, QObject *owner, ModemLink &modem, TBitTable &table, std::function<bool()> pppoeOn,
              std::function<void()> openBitsBin, std::function<void(const ToneReading &)> tonesRead = {});

    void ButtonGetLQClick();
    void BitsBinButtonClick();
    void LQMultiModeButClick();
    void LQGDMTButClick();
    void LQGLITEButClick();
    void LQ413ButClick();
    void SetModulation(const QString &mode);
    // Statistics as read: by Get, or by the monitor at its sample period.
    void ShowStatistics(const SLineStats &stats);

private:
    void buildToolBar(QObject *owner);
    void buildFigures(QObject *owner);
    QToolButton *modulationButton(QObject *owner, const char *name, const QString &caption, void (TLinePage::*click)());
    void modulationClicked(QToolButton *button, const QString &mode);
    void showFigure(QLabel *caption, QLabel *value, const SLineFigure &figure);

    QWidget *m_sheet;
    TLineDiagnostics m_diagnostics;
    std::function<bool()> m_pppoeOn;
    std::function<void()> m_openBitsBin;
    std::function<void(const ToneReading &)> m_tonesRead;

    QFrame *Panel1 = nullptr;
    QToolButton *ButtonGetLQ = nullptr, *LQMultiModeBut = nullptr, *LQGDMTBut = nullptr, *LQGLITEBut = nullptr,
                *LQ413But = nullptr, *BitsBinButton = nullptr;
    QLabel *LabelCurSpeed = nullptr, *LabelCurTxRx = nullptr, *Lnoiseup = nullptr, *LnoiseupV = nullptr,
           *Lnoisedn = nullptr, *LnoisednV = nullptr, *LabelCurMode = nullptr, *Lattenuatup = nullptr,
           *LattenuatupV = nullptr, *Lattenuatdn = nullptr, *LattenuatdnV = nullptr, *LabelERupV = nullptr,
           *LabelERdnV = nullptr, *LabelLineInfo = nullptr, *m_versions = nullptr;
};
