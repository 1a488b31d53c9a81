/*
 * Hands a delivery to the separately loaded module and cleans the reason of a failure before
 * anyone sees it. Failures to load the module and failures of the transfer take the same path
 * through WithoutSecrets().
 */
#include "AlertTransfer.h"

#include "base/OwnModule.h"

AlertResult SendAlert(const AlertRequest &request)
{
    // Looked up at the first call only; the outcome, a failure too, is kept for the life of the
    // process.
    static const auto module =
        OwnModuleEntryOf<void (*)(const AlertRequest *, AlertResult *)>("tarmon-alerts", "tarmon_alerts_send");
    AlertResult result;
    if (!module.function)
        result.error = module.error;
    else
        module.function(&request, &result);
    // The URL is masked as a whole too, since curl's reasons can quote it.
    result.error = WithoutSecrets(result.error, request.secrets + QList<QByteArray>{request.password, request.url});
    return result;
}

QString WithoutSecrets(QString text, const QList<QByteArray> &secrets)
{
    // Replacing an empty text would put the stars between all characters.
    for (const QByteArray &secret : secrets)
        if (!secret.isEmpty())
            text.replace(QString::fromUtf8(secret), QStringLiteral("***"));
    return text;
}
