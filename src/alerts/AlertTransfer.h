#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <atomic>

// One delivery through libcurl: an HTTP(S) POST or an SMTP mail. The first one opens the module
// that links libcurl (libtarmon-alerts.so); the programs link neither.
struct AlertRequest {
    enum class Kind { Http, Mail };
    Kind kind = Kind::Http;
    QByteArray url;            // http(s)://... or smtp(s)://host:port; may hold a secret (Telegram)
    QList<QByteArray> headers; // HTTP: "Name: value"
    QByteArray body;           // HTTP: the POST body; mail: the whole message with its headers
    QByteArray user, password; // SMTP login; none: no login
    QByteArray mailFrom;
    QList<QByteArray> mailTo;
    bool startTls = false;     // smtp:// that must upgrade to TLS before the login
    QByteArray caFile;         // an extra certificate authority; none: the system's
    QList<QByteArray> secrets; // the token or password it carries, kept out of the reason of a failure
    long timeoutSeconds = 30;
    const std::atomic<bool> *abort = nullptr; // set: the transfer ends early
};

struct AlertResult {
    bool delivered = false;
    QString error; // why not: the transfer's reason or the HTTP status; never the request's secrets
};

// Blocks until the transfer ends: only on a thread of its own. Only http/https (POST) and
// smtp/smtps; no redirect is followed; certificates and host names are verified; an HTTP status
// from 300 on is a failure.
AlertResult SendAlert(const AlertRequest &request);

// text with every non-empty secret replaced by "***".
QString WithoutSecrets(QString text, const QList<QByteArray> &secrets);
