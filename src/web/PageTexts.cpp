/*
 * Builds the JSON object of translated texts for the page's script, looking each message up
 * through Msg() at the time of the call.
 */
#include "PageTexts.h"

#include "i18n/Translator.h"

#include <QJsonDocument>
#include <QJsonObject>

QByteArray PageTextsJson()
{
    // The script names each text by the message's name without "Web".
    static constexpr struct {
        // The name is the key the script looks up, so it changes only together with the script.
        // The text is held by reference and translated later, which lets this constant table
        // outlive a change of language.
        const char *name;
        const MessageText &text;
    } texts[] = {
        {"PageTitle", Msgs::WebPageTitle},
        {"Modem", Msgs::WebModem},
        {"Reachable", Msgs::WebReachable},
        {"Unreachable", Msgs::WebUnreachable},
        {"Ppp", Msgs::WebPpp},
        {"Up", Msgs::WebUp},
        {"Down", Msgs::WebDown},
        {"Wan", Msgs::WebWan},
        {"DsRate", Msgs::WebDsRate},
        {"UsRate", Msgs::WebUsRate},
        {"Margin", Msgs::WebMargin},
        {"Rate", Msgs::WebRate},
        {"Errors", Msgs::WebErrors},
        {"Alarms", Msgs::WebAlarms},
        {"NoAlarms", Msgs::WebNoAlarms},
        {"Events", Msgs::WebEvents},
        {"NoEvents", Msgs::WebNoEvents},
        {"Tones", Msgs::WebTones},
        {"NoTones", Msgs::WebNoTones},
        {"Day", Msgs::WebDay},
        {"Week", Msgs::WebWeek},
        {"Month", Msgs::WebMonth},
        {"Downstream", Msgs::WebDownstream},
        {"Upstream", Msgs::WebUpstream},
        {"Resync", Msgs::WebResync},
        {"Updated", Msgs::WebUpdated},
        {"Usage", Msgs::WebUsage},
        {"Kbps", Msgs::WebKbps},
        {"NoData", Msgs::WebNoData},
        {"Attenuation", Msgs::WebAttenuation},
        {"LineUptime", Msgs::WebLineUptime},
        {"NoLine", Msgs::WebNoLine},
        {"Failed", Msgs::WebFailed},
        {"Bits", Msgs::WebBits},
        {"Snr", Msgs::WebSnr},
        {"Language", Msgs::WebLanguage},
    };
    QJsonObject object;
    // The result is a snapshot in the present language: after a switch it has to be made again.
    // Two entries of one name would leave only the later text.
    for (const auto &[name, text] : texts)
        object[QLatin1String(name)] = Msg(text);
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}
