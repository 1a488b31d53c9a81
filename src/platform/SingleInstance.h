#pragma once

#include <QLocalServer>
#include <QObject>

// One running copy per user: a later start asks the running one to show itself and ends.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)
public:
    explicit SingleInstance(QObject *parent = nullptr);
    // True when this process is the first; otherwise the running one has been told to show.
    bool BecomePrimary();

signals:
    void ShowRequested();

private:
    QString m_name;
    QLocalServer m_server;
};
