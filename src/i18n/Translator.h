#pragma once

#include "Messages.h"
#include "base/IniFile.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

class ComponentProperties;
class QTranslator;

// Replaces the texts of windows and numbered messages from a language file (*.lng).
class TLexTranslator final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TLexTranslator)
public:
    explicit TLexTranslator(QObject *owner = nullptr); // Directory: the home folder
    ~TLexTranslator() override;

    QString Directory() const { return m_directory; }
    void SetDirectory(const QString &directory); // with a trailing separator
    QString FileName() const { return m_fileName; }
    // Qt's own texts (standard buttons) follow: Russian with the built-in texts and Russian.lng.
    void SetFileName(const QString &name);
    // Why the language file was not read (larger than IniFile::MaxBytes); empty when it was.
    QString FileProblem() const { return m_fileProblem; }
    // The "*.lng" files of Directory, then those only the installed data folder has.
    QStringList LanguageFiles() const;

    // How component texts are read and written; ObjectProperties unless set.
    void SetProperties(std::unique_ptr<ComponentProperties> properties);
    // The windows TranslateAllForms visits, in its order, as they are now: their built-in texts.
    void SetForms(const QList<QObject *> &forms);
    // A window made later, as it is now: visited from now on, and translated at once.
    void AddForm(QObject *form);
    // Components a visited window made later (a page built on first show): their built-in texts
    // are remembered as SetForms does, and they are translated at once.
    void AddComponents(QObject *form);

    // A text the program has replaced since SetForms or the last language is a value: it stays.
    void TranslateForm(QObject *form);
    void SaveFormTranslation(QObject *form); // into Save.ln1 in Directory
    void SaveFormTranslationTo(const QString &path, QObject *form);
    QString GetMsgString(int number, const QString &def) const;
    void TranslateAllForms();
    void ChangeLanguage(const QString &name);

private:
    QString languageFilePath(const QString &name) const;
    void useStandardTextsOf(const QString &name);
    void remember(QObject *form);      // a window to visit, with its built-in texts
    void rememberTexts(QObject *form); // the built-in texts of its components not known yet
    bool showsLanguageText(const QObject *component, const QString &property, const QString &key) const;
    using Visitor = std::function<void(QObject *component, const QString &keyPrefix)>;
    void walk(QObject *form, const Visitor &visit) const;

    QString m_directory;
    QString m_fileName;
    QString m_fileProblem;
    std::unique_ptr<IniFile> m_file; // none until a file name has been set
    std::unique_ptr<ComponentProperties> m_properties;
    QList<QPointer<QObject>> m_forms;
    QHash<QString, QString> m_shown; // ".Form.Component.Property" -> the text SetForms found or a language gave
    std::unique_ptr<QTranslator> m_standardTexts; // Qt's Russian texts while installed
};

extern TLexTranslator *Translator;

QString Msg(int number, const QString &def);
QString Msg(const MessageText &message);

QString EscapeLngText(const QString &text);
QString UnescapeLngText(const QString &text);
