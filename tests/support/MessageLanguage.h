#pragma once

// A language file of the given [Messages] lines, read through Translator while this lives.
#include "i18n/Translator.h"

#include <QFile>

class MessageLanguage final {
    Q_DISABLE_COPY_MOVE(MessageLanguage)
public:
    MessageLanguage(const QString &folder, const QByteArray &messageLines)
    {
        QFile file(folder + QStringLiteral("/messages.lng"));
        if (file.open(QIODevice::WriteOnly))
            file.write("[Messages]\r\n" + messageLines);
        file.close();
        m_translator.SetDirectory(folder + QLatin1Char('/'));
        m_translator.SetFileName(QStringLiteral("messages.lng"));
        Translator = &m_translator;
    }
    ~MessageLanguage() { Translator = nullptr; }

private:
    TLexTranslator m_translator;
};
