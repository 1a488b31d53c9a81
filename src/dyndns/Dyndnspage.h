#pragma once

#include "Dyndnsclient.h"

#include <QObject>
#include <functional>

class ModemLink;
class QLabel;
class QLineEdit;
class QWidget;

// The DynDNS page of the main window: the registration's two texts and the current address.
class TDynDNSPage final : public QObject, private DynDNSHost {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TDynDNSPage)
public:
    using CurrentIPSource = std::function<QString()>;
    using LogFunction = std::function<void(const QString &text)>;

    // The page lives as long as the sheet; the link tells whether the modem is logged in.
    TDynDNSPage(QWidget *sheet, QObject *owner, const ModemLink &link, CurrentIPSource currentIP, LogFunction addLog);

    void RegisterDynDNS() { m_client.RegisterDynDNS(); }
    void DynDNSButtonClick();
    void SettingsConfirmed() { m_client.SettingsConfirmed(); }
    void ShowDynDNSTexts() override; // the labels from the held texts

    TDynDNSClient &Client() { return m_client; }
    QLineEdit *CurrentIPEdit1() const { return m_currentIPEdit; }
    QLabel *LabelDynDNSCurrent() const { return m_current; }
    QLabel *LabelDynDNSLast() const { return m_last; }

private:
    void ProcessPendingEvents() override;
    void AddLog(const QString &text) override { m_addLog(text); }
    DynDNSSession session() const;

    QWidget *m_sheet;
    const ModemLink &m_link;
    CurrentIPSource m_currentIP;
    LogFunction m_addLog;
    TDynDNSClient m_client{*this, [this] { return session(); }};
    QLabel *m_current = nullptr;
    QLabel *m_last = nullptr;
    QLineEdit *m_currentIPEdit = nullptr;
};
