#pragma once

#include "SyslogReceiver.h"

#include <QObject>

class QWidget;
class TMemoLog;

// The SyslogD page of the main window: the received lines in SyslogDMemo.
class TSyslogPage final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSyslogPage)
public:
    // The page lives as long as the sheet and shows the receiver's lines.
    TSyslogPage(QWidget *sheet, QObject *owner, const TSyslogReceiver &receiver);

    TMemoLog *SyslogDMemo() const { return m_memo; }

private:
    TMemoLog *m_memo = nullptr;
};
