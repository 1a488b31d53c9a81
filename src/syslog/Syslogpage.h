#pragma once

#include "Syslogreceiver.h"

#include <QObject>

class QWidget;
class TMemoLog;

// The SyslogD page of the main window: the received lines in SyslogDMemo.
class TSyslogPage final : public QObject, private SyslogView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSyslogPage)
public:
    // The page and its socket live as long as the sheet.
    TSyslogPage(QWidget *sheet, QObject *owner);

    void StartSyslog() { m_receiver->StartSyslog(); }
    void StopSyslog() { m_receiver->StopSyslog(); }

    TSyslogReceiver &Receiver() { return *m_receiver; }
    TMemoLog *SyslogDMemo() const { return m_memo; }

private:
    void AddLines(const QStringList &lines) override;
    QString FileName() const override;
    void SetFileName(const QString &name) override;

    TMemoLog *m_memo = nullptr;
    TSyslogReceiver *m_receiver = nullptr;
};
