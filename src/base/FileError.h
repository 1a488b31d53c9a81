#pragma once

#include <QString>
#include <stdexcept>

// A file the program must write could not be written; the text names the file and the reason.
class FileError final : public std::runtime_error {
public:
    FileError(const QString &path, const QString &reason)
        : std::runtime_error(QStringLiteral("%1: %2").arg(path, reason).toStdString())
    {
    }
};
