#pragma once

#include <QLocalServer>
#include <QObject>

// One running copy per user and home folder: a later start asks the running one to show itself
// and ends.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)
public:
    explicit SingleInstance(const QString &homeFolder, QObject *parent = nullptr);
    // The local socket name of the copies working in folder: user id and a hash of the canonical
    // path, short enough for a Unix socket path however deep the folder is.
    static QString NameFor(const QString &folder);
    // True when this process is the first; otherwise the running one has been told to show.
    bool BecomePrimary();

signals:
    void ShowRequested();

private:
    QString m_name;
    QLocalServer m_server;
};
