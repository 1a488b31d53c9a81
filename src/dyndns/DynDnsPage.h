#pragma once

#include "DynDnsClient.h"

#include <QObject>
#include <functional>

class QLabel;
class QLineEdit;
class QWidget;

// The DynDNS page of the main window: the registration's two texts and the current address.
class TDynDNSPage final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDynDNSPage)
public:
    using CurrentIPSource = std::function<QString()>;

    // The page lives as long as the sheet and shows the client's registrations.
    TDynDNSPage(QWidget *sheet, QObject *owner, TDynDNSClient &client, CurrentIPSource currentIP);

    void DynDNSButtonClick();
    void ShowDynDNSTexts(); // the labels from the client's texts
    void ShowCurrentIP(const QString &text);

    QLineEdit *CurrentIPEdit1() const { return m_currentIPEdit; }
    QLabel *LabelDynDNSCurrent() const { return m_current; }
    QLabel *LabelDynDNSLast() const { return m_last; }

private:
    QWidget *m_sheet;
    TDynDNSClient &m_client;
    CurrentIPSource m_currentIP;
    QLabel *m_current = nullptr;
    QLabel *m_last = nullptr;
    QLineEdit *m_currentIPEdit = nullptr;
};
