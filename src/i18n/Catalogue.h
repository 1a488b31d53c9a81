#pragma once

#include "Messages.h"

#include <QList>
#include <QString>

// Every numbered message of the program, as Messages.h declares them.
QList<MessageText> AllMessages();

// Writes the [Messages] section of a language file with the built-in texts. A number that
// carries several built-in texts is left out: one entry would replace all of them.
void WriteMessageCatalogue(const QString &path);
