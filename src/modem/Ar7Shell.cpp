/*
 * Builds the shell line that pipes a modulation setting into cm_cli.
 */
#include "Ar7Shell.h"

QString Ar7Shell::Modulation(const QString &mode)
{
    return QStringLiteral("echo \"begin;sar:settings/modulation=") + mode + QStringLiteral(";end\" | cm_cli");
}
