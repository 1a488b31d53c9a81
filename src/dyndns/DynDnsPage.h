#pragma once

#include "DynDnsClient.h"

#include <QObject>
#include <functional>

class QLabel;
class QLineEdit;
class QWidget;

// The DynDNS page of the main window: the registration's two texts, the current address, the
// last answer per host and what holds automatic registration (a stop and its advice, a wait).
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
    QLabel *LabelDynDNSHosts() const { return m_hosts; }
    QLabel *LabelDynDNSHold() const { return m_hold; }

    // One line per host: "host: answer line", the line cut at 80 characters.
    static QString HostsText(const QVector<DynDNSHostResult> &results);

private:
    QWidget *m_sheet;
    TDynDNSClient &m_client;
    CurrentIPSource m_currentIP;
    QLabel *m_current = nullptr;
    QLabel *m_last = nullptr;
    QLabel *m_hosts = nullptr;
    QLabel *m_hold = nullptr;
    QLineEdit *m_currentIPEdit = nullptr;
};
