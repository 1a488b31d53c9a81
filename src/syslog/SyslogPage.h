#pragma once

#include "SyslogReceiver.h"

#include <QObject>

class QWidget;
class TMemoLog;

// The SyslogD page of the main window: the received lines in SyslogDMemo and its file.
class TSyslogPage final : public QObject, public SyslogView {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TSyslogPage)
public:
    // The page lives as long as the sheet.
    TSyslogPage(QWidget *sheet, QObject *owner);

    TMemoLog *SyslogDMemo() const { return m_memo; }

    // SyslogView
    void AddLines(const QStringList &lines) override;
    QString FileName() const override;
    void SetFileName(const QString &name) override;

private:
    TMemoLog *m_memo = nullptr;
};
