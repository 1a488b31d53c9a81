/*
 * Gathers the built-in messages and writes them out as a language file section. The included list
 * fills an array of pointers, from which AllMessages copies the entries; the writer groups their
 * texts by number before it writes.
 */
#include "Catalogue.h"

#include "Translator.h"
#include "base/IniFile.h"

#include <QMap>

QList<MessageText> AllMessages()
{
    static const MessageText *const all[] = {
#include "MessageCatalogue.inc"
    };
    QList<MessageText> messages;
    for (const MessageText *message : all)
        messages << *message;
    return messages;
}

void WriteMessageCatalogue(const QString &path)
{
    QMap<int, QStringList> texts;
    for (const MessageText &message : AllMessages()) {
        QStringList &known = texts[message.number];
        const QString text = QString::fromUtf8(message.text);
        // Only differing texts count: a number used twice with the same text still has one entry
        // and is written.
        if (!known.contains(text))
            known << text;
    }
    IniFile file(path);
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        if (it->size() == 1)
            file.WriteString(QStringLiteral("Messages"), QStringLiteral("Msg%1").arg(it.key()),
                             EscapeLngText(it->first()));
}
