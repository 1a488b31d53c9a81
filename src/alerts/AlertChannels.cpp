/*
 * Turns an alert message and the settings into a request ready to send, by webhook or by mail.
 * AlertChannelRows is the entry: a row's request function is webhook or mail, and webhook goes on
 * to the form of the configured preset. Each step returns nullopt with a short word in *error,
 * such as "token" or "server", when a setting is missing or malformed, and the callers pass that
 * word up unchanged. Nothing here sends anything or keeps state beyond the constant tables and
 * patterns.
 */
#include "AlertChannels.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QRegularExpression>
#include <QUrl>
#include <QUuid>

namespace {

using namespace Qt::Literals::StringLiterals;

// A header's value: one line, no control characters (a hostile text could add headers).
QByteArray headerValue(const QString &text)
{
    QString line = text;
    for (QChar &c : line)
        if (c.unicode() < ' ' || c.unicode() == 0x7f)
            c = u' ';
    return line.toUtf8();
}

// A non-ASCII header value as an RFC 2047 encoded word.
QByteArray encodedWord(const QString &text)
{
    // The control characters go before the check for non-ASCII bytes, so both the plain and the
    // encoded result are made from the cleaned text.
    const QByteArray value = headerValue(text);
    for (const char c : value)
        if (uchar(c) >= 0x80)
            return "=?UTF-8?B?" + value.toBase64() + "?=";
    return value;
}

// A mail header's value as encoded words short enough for a line each (RFC 2047: 75 characters),
// folded onto lines of their own; a character is never split between two words.
QByteArray foldedWords(const QString &text)
{
    const QByteArray value = headerValue(text);
    // encodedWord hands back pure ASCII unchanged, so equality means that no encoding is needed;
    // such a value stays on one line.
    if (value == encodedWord(text))
        return value;
    QList<QByteArray> words;
    for (qsizetype start = 0, end = 0; start < value.size(); start = end) {
        // 45 bytes become 60 base64 characters; with the 10 of the prefix and the 2 of the suffix
        // a word has 72, within the limit of 75.
        end = std::min<qsizetype>(start + 45, value.size());
        // value[end] would be the next word's first byte, so end moves back while that is a
        // continuation byte. With a three-byte character at offsets 44 to 46, end goes from 45 to
        // 44 and the whole character opens the next word. A UTF-8 character has at most four
        // bytes, so end stays above start and the outer loop advances.
        while (end < value.size() && (uchar(value[end]) & 0xc0) == 0x80) // within a character
            --end;
        words << "=?UTF-8?B?" + value.mid(start, end - start).toBase64() + "?=";
    }
    return words.join("\r\n ");
}

// Takes http and https URLs that name a host and carry no user name or password. All refusals give
// the same word, "URL", in *error.
std::optional<QUrl> webUrl(const QString &text, QString *error)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() ||
        (url.scheme() != "http"_L1 && url.scheme() != "https"_L1)) {
        *error = u"URL"_s;
        return std::nullopt;
    }
    return url;
}

AlertRequest post(const QUrl &url, const QByteArray &contentType, const QByteArray &body)
{
    AlertRequest request;
    request.url = url.toEncoded();
    request.headers = {"Content-Type: " + contentType, "User-Agent: tarmon"};
    request.body = body;
    return request;
}

AlertRequest postJson(const QUrl &url, const QJsonObject &body)
{
    return post(url, "application/json", QJsonDocument(body).toJson(QJsonDocument::Compact));
}

QString titled(const AlertMessage &message)
{
    return message.title + ": "_L1 + message.text;
}

std::optional<AlertRequest> ntfy(const AlertMessage &message, const SConfig &config, QString *error)
{
    const auto url = webUrl(config.WebhookUrl, error);
    if (!url)
        return std::nullopt;
    AlertRequest request = post(*url, "text/plain; charset=utf-8", message.text.toUtf8());
    // A cleared fault isn't urgent any more: it goes out with the check mark and priority 3, while
    // a raised one gets the light and priority 5.
    const bool fault = message.severity == AlarmSeverity::Fault && message.state == AlertMessage::State::Raised;
    const char *tags = message.state == AlertMessage::State::Cleared ? "white_check_mark"
                       : fault                                       ? "rotating_light"
                                                                     : "warning";
    request.headers << "Title: " + encodedWord(message.title) << QByteArray("Priority: ") + (fault ? "5" : "3")
                    << QByteArray("Tags: ") + tags;
    // The token is optional here: without one the request has no Authorization header.
    if (!config.WebhookToken.isEmpty())
        request.headers << "Authorization: Bearer " + headerValue(config.WebhookToken);
    return request;
}

std::optional<AlertRequest> gotify(const AlertMessage &message, const SConfig &config, QString *error)
{
    auto url = webUrl(config.WebhookUrl, error);
    if (!url)
        return std::nullopt;
    if (config.WebhookToken.isEmpty()) {
        *error = u"token"_s;
        return std::nullopt;
    }
    QString path = url->path();
    // Trailing slashes go first, so that a server under a sub-path works with or without one:
    // "/push/" and "/push" both end as "/push/message", and an empty path as "/message".
    while (path.endsWith(u'/'))
        path.chop(1);
    url->setPath(path + "/message"_L1);
    // The priority follows the severity alone, whatever the message's state.
    const int priority = message.severity == AlarmSeverity::Fault     ? 8
                         : message.severity == AlarmSeverity::Warning ? 5
                                                                      : 2;
    AlertRequest request =
        postJson(*url, {{u"title"_s, message.title}, {u"message"_s, message.text}, {u"priority"_s, priority}});
    request.headers << "X-Gotify-Key: " + headerValue(config.WebhookToken);
    return request;
}

std::optional<AlertRequest> telegram(const AlertMessage &message, const SConfig &config, QString *error)
{
    // The token is a path segment of the bot's URL: only its own characters.
    static const QRegularExpression tokenForm(u"^[0-9]{1,20}:[A-Za-z0-9_-]{20,100}$"_s);
    // A chat is either a number, which may be negative, or a name that starts with @.
    static const QRegularExpression chatForm(u"^(-?[0-9]{1,20}|@[A-Za-z0-9_]{4,64})$"_s);
    if (!tokenForm.match(config.WebhookToken).hasMatch()) {
        *error = u"token"_s;
        return std::nullopt;
    }
    if (!chatForm.match(config.WebhookChat).hasMatch()) {
        *error = u"chat"_s;
        return std::nullopt;
    }
    // The URL setting may stay empty for this preset. If one is given, its scheme, host and port
    // count, and the bot's path below replaces its own.
    auto url = webUrl(config.WebhookUrl.isEmpty() ? u"https://api.telegram.org"_s : config.WebhookUrl, error);
    if (!url)
        return std::nullopt;
    url->setPath("/bot"_L1 + config.WebhookToken + "/sendMessage"_L1);
    return postJson(*url, {{u"chat_id"_s, config.WebhookChat}, {u"text"_s, titled(message)}});
}

std::optional<AlertRequest> chat(const AlertMessage &message, const SConfig &config, QString *error)
{
    const auto url = webUrl(config.WebhookUrl, error);
    if (!url)
        return std::nullopt;
    // Discord reads "content", Slack and its kin "text".
    return postJson(*url, {{u"content"_s, titled(message)}, {u"text"_s, titled(message)}});
}

std::optional<AlertRequest> genericJson(const AlertMessage &message, const SConfig &config, QString *error)
{
    const auto url = webUrl(config.WebhookUrl, error);
    if (!url)
        return std::nullopt;
    AlertRequest request = postJson(*url, AlertGenericBody(message));
    if (!config.WebhookToken.isEmpty())
        request.headers << "Authorization: Bearer " + headerValue(config.WebhookToken);
    return request;
}

std::optional<AlertRequest> webhook(const AlertMessage &message, const SConfig &config, QString *error)
{
    // The preset's form fills in the URL, headers and body; what all the presets have in common,
    // the CA file and the token's entry in secrets, is added here once. A new form therefore
    // needn't set them.
    const WebhookPreset *preset = WebhookPresetNamed(config.WebhookPreset);
    if (!preset) {
        *error = u"preset"_s;
        return std::nullopt;
    }
    std::optional<AlertRequest> request = preset->form(message, config, error);
    if (!request)
        return request;
    request->caFile = config.AlertCaFile.toLocal8Bit();
    request->secrets << config.WebhookToken.toUtf8();
    return request;
}

QByteArray base64Lines(const QByteArray &data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray lines;
    // Mail limits the length of a line, so the text is cut every 76 characters: 100 bytes encode
    // to 136 characters, which give lines of 76 and 60. Empty data gives no line at all.
    for (qsizetype at = 0; at < encoded.size(); at += 76)
        lines += encoded.mid(at, 76) + "\r\n";
    return lines;
}

QString lineFigures(const QJsonObject &line)
{
    QStringList parts;
    // A flag is written as a number like the other figures, for example "showtime = 1".
    // QJsonObject keeps its keys sorted, so the lines come in key order.
    for (auto it = line.begin(); it != line.end(); ++it)
        parts << it.key() + " = "_L1 + (it->isBool() ? QString::number(it->toBool()) : QString::number(it->toDouble()));
    return parts.join(u'\n');
}

std::optional<AlertRequest> mail(const AlertMessage &message, const SConfig &config, QString *error)
{
    // A host name or an address; nothing that would change the URL's meaning.
    static const QRegularExpression hostForm(u"^([A-Za-z0-9.-]{1,253}|\\[[0-9A-Fa-f:.]{2,45}\\])$"_s);
    if (!hostForm.match(config.MailServer).hasMatch()) {
        *error = u"server"_s;
        return std::nullopt;
    }
    const auto to = MailAddresses(config.MailTo);
    // Without a sender of its own the mail goes out under the login name, which must then itself
    // be an address. Exactly one sender is accepted, while MailTo may list several recipients.
    const auto from = MailAddresses(config.MailFrom.isEmpty() ? config.MailUser : config.MailFrom);
    // If both lists are bad, the word given is "to"; "from" means that the recipients were in
    // order.
    if (!to || !from || from->size() != 1) {
        *error = to ? u"from"_s : u"to"_s;
        return std::nullopt;
    }
    // "tls" picks the encrypted smtps scheme; any other value means plain smtp with startTls set.
    const bool tls = config.MailSecurity == "tls"_L1;
    AlertRequest request;
    request.kind = AlertRequest::Kind::Mail;
    request.url =
        QStringLiteral("%1://%2:%3").arg(tls ? "smtps"_L1 : "smtp"_L1, config.MailServer).arg(config.MailPort).toUtf8();
    request.startTls = !tls;
    request.user = config.MailUser.toUtf8();
    request.password = config.MailPassword.toUtf8();
    request.mailFrom = from->front();
    request.mailTo = *to;
    request.caFile = config.AlertCaFile.toLocal8Bit();
    // The Date header states +0000 and so needs the time in UTC; the body shows the same moment in
    // local time for the reader.
    const QDateTime when = QDateTime::fromSecsSinceEpoch(message.time, Qt::UTC);
    QString text = message.text + "\n\n"_L1 + when.toLocalTime().toString(Qt::ISODate);
    if (!message.line.isEmpty())
        text += "\n\n"_L1 + lineFigures(message.line);
    // A mail's date has English day and month names, so the C locale is used and not the user's.
    const QByteArray date = QLocale::c().toString(when, u"ddd, dd MMM yyyy HH:mm:ss +0000"_s).toLatin1();
    // Each header ends with CRLF and the empty line after the last one starts the body, so a new
    // header must go before it. The title and text are cut to 200 characters before they are
    // folded into the subject. The addresses hold no line breaks, because MailAddresses splits at
    // white space.
    request.body = "Date: " + date + "\r\nFrom: <" + request.mailFrom + ">\r\nTo: " + request.mailTo.join(", ") +
                   "\r\nSubject: " + foldedWords(titled(message).left(200)) + "\r\nMessage-ID: <" +
                   QUuid::createUuid().toString(QUuid::WithoutBraces).toLatin1() +
                   "@tarmon>\r\nMIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
                   "Content-Transfer-Encoding: base64\r\n\r\n" +
                   base64Lines(text.toUtf8());
    return request;
}

} // namespace

const QVector<WebhookPreset> &WebhookPresets()
{
    // Built once and not changed afterwards, so the pointers that WebhookPresetNamed gives into it
    // stay valid while the program runs.
    static const QVector<WebhookPreset> presets{
        {"json", "JSON", "https://host/path", false, genericJson},
        {"ntfy", "ntfy", "https://ntfy.sh/topic", false, ntfy},
        {"gotify", "Gotify", "https://gotify.host", false, gotify},
        {"telegram", "Telegram", "https://api.telegram.org", true, telegram},
        {"chat", "Discord / Slack", "https://discord.com/api/webhooks/...", false, chat},
    };
    return presets;
}

const WebhookPreset *WebhookPresetNamed(const QString &key)
{
    for (const WebhookPreset &preset : WebhookPresets())
        if (key == QLatin1String(preset.key))
            return &preset;
    return nullptr;
}

const QVector<AlertChannelRow> &AlertChannelRows()
{
    // The member pointers let callers read a channel's switches as config.*row.on, without a
    // branch for each channel. AlertChannelNamed returns pointers into this table, so it must stay
    // constant.
    static const QVector<AlertChannelRow> rows{
        {"webhook", &SConfig::WebhookOn, &SConfig::WebhookNotices, &SConfig::WebhookWarnings, &SConfig::WebhookFaults,
         webhook, Msgs::AlertWebhook},
        {"mail", &SConfig::MailOn, &SConfig::MailNotices, &SConfig::MailWarnings, &SConfig::MailFaults, mail,
         Msgs::AlertMail},
    };
    return rows;
}

const AlertChannelRow *AlertChannelNamed(const QString &name)
{
    for (const AlertChannelRow &row : AlertChannelRows())
        if (name == QLatin1String(row.name))
            return &row;
    return nullptr;
}

bool AlertChannelTakes(const AlertChannelRow &channel, const SConfig &config, const AlertMessage &message)
{
    // Checked before the switch, so that a channel can be tried out before it is turned on.
    if (message.state == AlertMessage::State::Test)
        return true;
    if (!(config.*channel.on))
        return false;
    switch (message.severity) {
    // A message without a severity counts as a notice.
    case AlarmSeverity::None:
        return config.*channel.notices;
    case AlarmSeverity::Warning:
        return config.*channel.warnings;
    case AlarmSeverity::Fault:
        return config.*channel.faults;
    }
    return false;
}

std::optional<QList<QByteArray>> MailAddresses(const QString &list)
{
    static const QRegularExpression address(u"^[A-Za-z0-9.!#$%&'*+/=?^_`{|}~-]{1,64}@[A-Za-z0-9.-]{1,253}$"_s);
    QList<QByteArray> addresses;
    for (const QString &part : list.split(QRegularExpression(u"[,;\\s]+"_s), Qt::SkipEmptyParts)) {
        if (!address.match(part).hasMatch())
            return std::nullopt;
        addresses << part.toUtf8();
    }
    // An empty text, or one of separators alone, ends up here.
    if (addresses.isEmpty())
        return std::nullopt;
    return addresses;
}
