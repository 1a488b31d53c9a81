/*
 * Answers SystemInfo through Qt; a path given to SpeakFor stands in for the real executable's path
 * until an empty one is given.
 */
#include "SystemInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

namespace SystemInfo {

namespace {
QString spokenFor;
}

QString ExecutablePath()
{
    return spokenFor.isEmpty() ? QCoreApplication::applicationFilePath() : spokenFor;
}

void SpeakFor(const QString &path)
{
    spokenFor = path;
}

QString UserConfigFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

} // namespace SystemInfo
