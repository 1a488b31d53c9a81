#pragma once

#include "UniqueFd.h"

#include <QByteArray>
#include <QObject>
#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <vector>

// One running copy per user and home folder: a later start asks the running one to show itself
// and ends once it answered "shown". A copy that does not answer (it is shutting down) is waited
// for until it ends, for ten seconds at most; then the later one starts. The copies meet at a
// Unix socket in a folder only the user can enter.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)
public:
    explicit SingleInstance(const QString &homeFolder, QObject *parent = nullptr);
    ~SingleInstance() override; // the first copy's socket goes with it
    // The local socket name of the copies working in folder: user id and a hash of the canonical
    // path, short enough for a Unix socket path however deep the folder is.
    static QString NameFor(const QString &folder);
    // True when this process is the first; otherwise the running one has been told to show.
    // Without a private folder for the socket this copy runs on its own, as the first.
    bool BecomePrimary();
    // The program is ending: later copies are no longer answered, they wait for it to end.
    void SetClosing() { m_closing = true; }

    // What the first copy does when a later one asks for a snapshot of the line: true once taken.
    // Without one, or while closing, the request is refused.
    void SetSnapshotTaker(std::function<bool()> take) { m_snapshot = std::move(take); }
    enum class Outcome {
        Done,
        Refused,  // the running copy could not take it, or did not answer
        NoneRuns, // no copy runs in the folder
    };
    // tarmon --snapshot: asks the copy running in homeFolder, waiting for its answer.
    static Outcome AskForSnapshot(const QString &homeFolder);

signals:
    void ShowRequested();

private:
    struct Caller; // a later copy that connected

    void accept();
    void hear(Caller *caller);
    void hangUp(Caller *caller);

    QString m_name;
    QByteArray m_path; // of the socket this copy listens at
    UniqueFd m_listener;
    QSocketNotifier m_accepting{QSocketNotifier::Read};
    std::vector<std::unique_ptr<Caller>> m_callers;
    bool m_closing = false;
    std::function<bool()> m_snapshot;
};
