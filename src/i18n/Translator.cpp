#include "Translator.h"

#include "BuildConfig.h"
#include "Components.h"
#include "platform/Paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

// While this is null, Msg() returns the built-in texts, so messages can be made before a
// translator exists.
TLexTranslator *Translator = nullptr;

namespace {

const QStringList TranslatedProperties = {QStringLiteral("Text"), QStringLiteral("Caption"), QStringLiteral("Hint")};

// An unnamed component is known by its place among its siblings, so the third one is "[2]". Adding
// or removing a sibling before it shifts the number, and existing file entries then no longer
// match.
QString componentName(const QObject *component, int index)
{
    const QString name = component->objectName();
    return name.isEmpty() ? QStringLiteral("[%1]").arg(index) : name;
}

} // namespace

TLexTranslator::TLexTranslator(QObject *owner)
    : QObject(owner), m_directory(Paths::HomeFolder()), m_properties(std::make_unique<ObjectProperties>())
{
}

// Defined here because the header only declares the types behind two of the unique_ptr members,
// and deleting them needs the full types.
TLexTranslator::~TLexTranslator() = default;

void TLexTranslator::SetDirectory(const QString &directory)
{
    m_directory = directory;
}

namespace {
bool builtInLanguage(const QString &name)
{
    return name.isEmpty() || name.compare(QLatin1String("Russian.lng"), Qt::CaseInsensitive) == 0;
}
} // namespace

void TLexTranslator::SetFileName(const QString &name)
{
    useStandardTextsOf(name);
    if (name == m_fileName)
        return;
    m_fileName = name;
    m_file.reset();
    m_fileProblem.clear();
    if (name.isEmpty())
        return;
    const QString path = languageFilePath(name);
    if (!QFileInfo::exists(path)) {
        if (!builtInLanguage(name)) // the built-in Russian needs no file
            m_fileProblem = Msg(Msgs::LanguageFileMissing).arg(path);
        return;
    }
    m_file = std::make_unique<IniFile>(path);
    if (m_file->TooLarge()) {
        m_fileProblem = Msg(Msgs::LanguageFileTooLarge).arg(m_file->path()).arg(IniFile::MaxBytes >> 20);
        m_file.reset();
    }
}

void TLexTranslator::useStandardTextsOf(const QString &name)
{
    if (!builtInLanguage(name)) {
        m_standardTexts.reset(); // a translator leaves the application as it goes
        return;
    }
    if (m_standardTexts)
        return;
    auto texts = std::make_unique<QTranslator>();
    if (texts->load(QStringLiteral("qtbase_ru"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(texts.get()))
        m_standardTexts = std::move(texts);
}

QString TLexTranslator::languageFilePath(const QString &name) const
{
    const QString own = m_directory + name;
    const QString installed = QString::fromUtf8(BuildConfig::InstalledDataDir) + QLatin1Char('/') + name;
    // A file in m_directory wins over an installed one of the same name. If neither exists the
    // path in m_directory is returned.
    return !QFileInfo::exists(own) && QFileInfo::exists(installed) ? installed : own;
}

QStringList TLexTranslator::LanguageFiles() const
{
    QStringList names;
    for (const QString &folder : {m_directory, QString::fromUtf8(BuildConfig::InstalledDataDir)}) {
        QDir dir(folder, QStringLiteral("*.lng"), QDir::Unsorted, QDir::Files);
        for (const QString &name : dir.entryList())
            if (!names.contains(name, Qt::CaseInsensitive))
                names << name;
    }
    return names;
}

void TLexTranslator::SetProperties(std::unique_ptr<ComponentProperties> properties)
{
    // Must not be null, as the other methods use it unchecked. Set it before SetForms, which reads
    // the recorded texts through it.
    m_properties = std::move(properties);
}

void TLexTranslator::SetForms(const QList<QObject *> &forms)
{
    m_forms.clear();
    m_shown.clear();
    for (QObject *form : forms)
        remember(form);
}

void TLexTranslator::AddForm(QObject *form)
{
    remember(form);
    TranslateForm(form);
}

void TLexTranslator::AddComponents(QObject *form)
{
    rememberTexts(form);
    TranslateForm(form);
}

void TLexTranslator::remember(QObject *form)
{
    m_forms.append(form);
    rememberTexts(form);
}

void TLexTranslator::rememberTexts(QObject *form)
{
    walk(form, [&](QObject *component, const QString &path) {
        for (const QString &property : TranslatedProperties) {
            const QString key = path + QLatin1Char('.') + property;
            if (m_shown.contains(key)) // a component known already: what it showed then stays
                continue;
            if (const std::optional<QString> text = m_properties->Get(component, property))
                m_shown.insert(key, *text);
        }
    });
}

// Tells a text still in its recorded state from a value the program has put there since. A label
// recorded as "Нет" that now shows "12 дБ" gives false and is left alone; a key never recorded
// gives true.
bool TLexTranslator::showsLanguageText(const QObject *component, const QString &property, const QString &key) const
{
    const auto shown = m_shown.constFind(key);
    return shown == m_shown.cend() || m_properties->Get(component, property) == *shown;
}

// Visits a component before those it owns. For a form named Main its second, unnamed child gets
// the path ".Main.[1]", and the caller adds the property, as in ".Main.[1].Caption".
void TLexTranslator::walk(QObject *form, const Visitor &visit) const
{
    const std::function<void(QObject *, const QString &)> visitTree = [&](QObject *component, const QString &path) {
        visit(component, path);
        const QList<QObject *> owned = OwnedComponents(component);
        for (int i = 0; i < owned.size(); ++i)
            visitTree(owned[i], path + QLatin1Char('.') + componentName(owned[i], i));
    };
    visitTree(form, QLatin1Char('.') + form->objectName());
}

void TLexTranslator::TranslateForm(QObject *form)
{
    if (!m_file)
        return;
    const QString section = form->objectName();
    walk(form, [&](QObject *component, const QString &path) {
        for (const QString &property : TranslatedProperties) {
            const QString key = path + QLatin1Char('.') + property;
            const QString value = m_file->ReadString(section, key, QString());
            if (value.isEmpty() || !showsLanguageText(component, property, key))
                continue;
            // The text is read back after Set because the component may hold it in another form
            // than it was given. Recording the raw value could make the next language take it for
            // a value of the program and skip it.
            if (m_properties->Set(component, property, UnescapeLngText(value)))
                m_shown.insert(key, m_properties->Get(component, property).value_or(QString()));
        }
    });
}

void TLexTranslator::SaveFormTranslation(QObject *form)
{
    // The ending .ln1 keeps the template out of LanguageFiles, which lists *.lng only.
    SaveFormTranslationTo(m_directory + QLatin1String("Save.ln1"), form);
}

void TLexTranslator::SaveFormTranslationTo(const QString &path, QObject *form)
{
    IniFile templateFile(path);
    const QString section = form->objectName();
    walk(form, [&](QObject *component, const QString &componentPath) {
        for (const QString &property : TranslatedProperties) {
            const std::optional<QString> value = m_properties->Get(component, property);
            if (value && !value->isEmpty())
                templateFile.WriteString(section, componentPath + QLatin1Char('.') + property, EscapeLngText(*value));
        }
    });
}

QString TLexTranslator::GetMsgString(int number, const QString &def) const
{
    if (!m_file)
        return def;
    const QString value =
        m_file->ReadString(QStringLiteral("Messages"), QStringLiteral("Msg%1").arg(number), QString());
    return value.isEmpty() ? def : UnescapeLngText(value);
}

void TLexTranslator::TranslateAllForms()
{
    // A QPointer turns null when its window is destroyed, so closed windows are skipped.
    for (const QPointer<QObject> &form : m_forms)
        if (form)
            TranslateForm(form);
}

void TLexTranslator::ChangeLanguage(const QString &name)
{
    if (name == m_fileName)
        return;
    SetFileName(name);
    TranslateAllForms();
}

QString Msg(int number, const QString &def)
{
    return Translator ? Translator->GetMsgString(number, def) : def;
}

QString Msg(const MessageText &message)
{
    return Msg(message.number, QString::fromUtf8(message.text));
}

QString EscapeLngText(const QString &text)
{
    QString result;
    result.reserve(text.size() + 2);
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\t':
            result += QLatin1String("\\t");
            break;
        case '\n':
            result += QLatin1String("\\n");
            break;
        case '\r':
            result += QLatin1String("\\r");
            break;
        default:
            result += c;
        }
    }
    if (result.startsWith(QLatin1Char(' ')))
        result.prepend(QLatin1Char('\\'));
    if (result.endsWith(QLatin1Char(' ')))
        result[result.size() - 1] = QLatin1Char('$');
    return result;
}

QString UnescapeLngText(const QString &text)
{
    QString value = text;
    if (value.size() > 1 && value.startsWith(QLatin1String("\\ ")))
        value.remove(0, 1);
    // Has to precede the loop: "\$" becomes a backslash and a space here, which the loop then
    // reads as one space.
    if (value.endsWith(QLatin1Char('$')))
        value[value.size() - 1] = QLatin1Char(' ');
    QString result;
    result.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value[i];
        if (c != QLatin1Char('\\') || i + 1 >= value.size()) {
            result += c;
            continue;
        }
        switch (value[i + 1].unicode()) {
        case ' ':
            result += QLatin1Char(' ');
            break;
        case 'n':
            result += QLatin1Char('\n');
            break;
        case 'r':
            result += QLatin1Char('\r');
            break;
        case 't':
            result += QLatin1Char('\t');
            break;
        // An unknown pair keeps its backslash, so "\d" stays "\d". Only the backslash is consumed,
        // and the character after it may start a pair of its own.
        default:
            result += c;
            continue; // the next character is read normally
        }
        ++i;
    }
    return result;
}
