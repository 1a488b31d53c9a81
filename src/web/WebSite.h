#pragma once

#include "WebData.h"
#include "base/HttpExchange.h"

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>

// Who may look: on a loopback listener anyone on this machine; elsewhere the page and the API ask
// for HTTP basic login (and /metrics too when metricsNeedLogin).
struct WebLogin {
    bool required = false;
    QString user, password;
    bool metricsNeedLogin = false;
};

// The page at "/" (its script, style and texts from the program's resources) and the JSON API,
// with the login rules and the security headers. Answers on the web server's threads; log is
// called there too, once per address and hour for wrong logins.
class WebSite final : public HttpSite {
public:
    // texts: the page's texts in the program's language, as JSON. A wrong login is answered after
    // wrongLoginDelayMs, on its own worker only.
    WebSite(std::shared_ptr<WebData> data, WebLogin login, QByteArray texts, std::function<void(QString)> log,
            int wrongLoginDelayMs = 1000);

    ServedReply Answer(const ServedRequest &request) override;

private:
    enum class Login { Fine, Missing, Wrong };
    Login checkLogin(const ServedRequest &request) const;
    void noteWrongLogin(const std::string &peer);

    std::shared_ptr<WebData> m_data;
    const WebLogin m_login;
    const QByteArray m_texts;
    const std::function<void(QString)> m_log;
    const QString m_wrongLoginText; // made where the translator lives
    const int m_wrongLoginDelayMs;
    std::mutex m_mutex;                   // guards m_wrongLogins
    QHash<QString, qint64> m_wrongLogins; // address -> when its wrong login was last logged
};
