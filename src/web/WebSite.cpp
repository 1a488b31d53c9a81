/*
 * Answers the web server's requests: the login first, then the prepared texts, the API or one of
 * the page's built-in files. Answer() runs on the server's threads, possibly several at once. What
 * the constructor sets is only read afterwards; m_wrongLogins is what changes, under m_mutex.
 * Wrong logins are logged at a limited rate and delayed.
 */
#include "WebSite.h"

#include "WebApi.h"
#include "i18n/Translator.h"

#include <QFile>
#include <chrono>
#include <thread>

// Outside any namespace: Q_INIT_RESOURCE declares the resource's global function.
static void initPageResources()
{
    // Registers the resources of web.qrc by hand, since a linker may drop their automatic
    // registration when they sit in a static library.
    Q_INIT_RESOURCE(web);
}

namespace {

// The server's threads read the system clock in UTC: the program's Clock and local time (tzset)
// belong to the user-interface thread.
constexpr qint64 LogEverySeconds = 60 * 60;
constexpr int MaxRememberedAddresses = 1000;
// Measured on the whole header before decoding; it leaves about 760 bytes for user and password.
constexpr qsizetype MaxAuthorizationBytes = 1024;

// Every file the page has: a path is served only when it is one of these.
struct PageFile {
    const char *path, *resource, *type;
};
constexpr PageFile PageFiles[] = {
    {"/", ":/web/index.html", "text/html; charset=utf-8"},
    {"/app.js", ":/web/app.js", "text/javascript; charset=utf-8"},
    {"/style.css", ":/web/style.css", "text/css; charset=utf-8"},
};

void addSecurityHeaders(ServedReply &reply)
{
    // The page may load scripts, styles and images from its own address only, and inline script or
    // style is blocked: new code belongs in app.js and style.css. The headers are appended, so
    // call this once per reply.
    reply.headers.emplace_back("Content-Security-Policy",
                               "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; "
                               "connect-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'");
    reply.headers.emplace_back("X-Content-Type-Options", "nosniff");
    reply.headers.emplace_back("Referrer-Policy", "no-referrer");
    reply.headers.emplace_back("Cache-Control", "no-store");
}

ServedReply fileReply(const PageFile &file)
{
    QFile resource(QString::fromLatin1(file.resource));
    // The path is a known one here, so a failure is the program's own and gives 500, not 404.
    if (!resource.open(QIODevice::ReadOnly))
        return JsonError(500, "the page is missing from the program");
    ServedReply reply;
    reply.status = 200;
    reply.contentType = file.type;
    reply.body = resource.readAll().toStdString();
    return reply;
}

// Equal texts, compared in a time that does not tell how much of them matched.
bool sameSecret(const QByteArray &a, const QByteArray &b)
{
    // The loop has no early exit and runs over a, the text sent, so its length depends on the
    // sender's input alone. b is repeated to fit, and the size test catches what that lets
    // through: "x:yx:y" matches a repeated "x:y" byte for byte.
    unsigned char differ = a.size() == b.size() ? 0 : 1;
    for (qsizetype i = 0; i < a.size(); ++i)
        differ |= static_cast<unsigned char>(a[i] ^ b[i % std::max<qsizetype>(b.size(), 1)]);
    return differ == 0;
}

} // namespace

// The log text is translated here because the translator belongs to another thread than the
// server's; construct this on the translator's thread. The log function is called on the server's
// threads.
WebSite::WebSite(std::shared_ptr<WebData> data, WebLogin login, QByteArray texts, std::function<void(QString)> log,
                 int wrongLoginDelayMs)
    : m_data(std::move(data)), m_login(std::move(login)), m_texts(std::move(texts)), m_log(std::move(log)),
      m_wrongLoginText(Msg(Msgs::WebWrongLogin)), m_wrongLoginDelayMs(wrongLoginDelayMs)
{
    initPageResources();
}

WebSite::Login WebSite::checkLogin(const ServedRequest &request) const
{
    const std::string &header = request.authorization;
    // Kept apart from Wrong, as a browser first asks without a login: that is neither logged nor
    // delayed.
    if (header.empty())
        return Login::Missing;
    if (qsizetype(header.size()) > MaxAuthorizationBytes || header.compare(0, 6, "Basic ") != 0)
        return Login::Wrong;
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray::fromStdString(header.substr(6)),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return Login::Wrong;
    // The pair is compared as a whole and never split, so a colon in the password needs no special
    // care.
    const QByteArray expected = m_login.user.toUtf8() + ':' + m_login.password.toUtf8();
    return sameSecret(*decoded, expected) ? Login::Fine : Login::Wrong;
}

void WebSite::noteWrongLogin(const std::string &peer)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString address = QString::fromStdString(peer);
    {
        std::lock_guard lock(m_mutex);
        const auto last = m_wrongLogins.constFind(address);
        // The time kept is that of the last logged line, not of the last try: an address logged at
        // 10:00 is silent until 11:00, however often it tries.
        if (last != m_wrongLogins.constEnd() && now - *last < LogEverySeconds)
            return;
        if (m_wrongLogins.size() >= MaxRememberedAddresses)
            m_wrongLogins.removeIf([now](const auto &entry) { return now - entry.value() >= LogEverySeconds; });
        if (m_wrongLogins.size() >= MaxRememberedAddresses)
            return; // a flood of addresses: the first thousand of the hour are logged
        m_wrongLogins.insert(address, now);
    }
    // Called after the lock is released, so a slow log does not hold up other threads.
    if (m_log)
        m_log(m_wrongLoginText.arg(address));
}

ServedReply WebSite::Answer(const ServedRequest &request)
{
    const bool metrics = request.path == "/metrics";
    ServedReply reply;
    // Comes before the method and the path are looked at, so without a login a known path and an
    // unknown one get the same 401.
    if (m_login.required && (!metrics || m_login.metricsNeedLogin)) {
        const Login login = checkLogin(request);
        if (login == Login::Wrong) {
            noteWrongLogin(request.peer);
            // Holds up just the thread serving this request; m_mutex is not held during the sleep.
            std::this_thread::sleep_for(std::chrono::milliseconds(m_wrongLoginDelayMs));
        }
        if (login != Login::Fine) {
            reply = JsonError(401, "a login is needed");
            reply.headers.emplace_back("WWW-Authenticate", "Basic realm=\"tarmon\", charset=\"UTF-8\"");
            addSecurityHeaders(reply);
            return reply;
        }
    }
    if (metrics)
        return reply; // the server's own
    if (request.method != "GET" && request.method != "HEAD") {
        reply = JsonError(405, "only GET and HEAD");
        reply.headers.emplace_back("Allow", "GET, HEAD");
    } else if (request.path == "/texts.json") {
        reply.status = 200;
        reply.contentType = "application/json; charset=utf-8";
        // Fixed at construction: a change of language needs a new WebSite with new texts.
        reply.body = m_texts.toStdString();
    } else if (request.path.compare(0, 5, "/api/") == 0) {
        reply = AnswerApi(request.path, request.query, *m_data, QDateTime::currentSecsSinceEpoch());
    } else {
        const auto *file = std::find_if(std::begin(PageFiles), std::end(PageFiles),
                                        [&](const PageFile &f) { return request.path == f.path; });
        reply = file == std::end(PageFiles) ? JsonError(404, "no such path") : fileReply(*file);
    }
    addSecurityHeaders(reply);
    return reply;
}
