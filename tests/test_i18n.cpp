/*
 * Checks how texts of a language file are escaped, put on a tree of components, looked up as
 * messages and swapped when the language changes. Most tests write small .lng files into one
 * shared temporary directory, point a local TLexTranslator at it and compare properties or
 * returned strings. Plain QObjects with dynamic properties stand in for forms, so no widget or
 * display is needed. The directory is set before the file name wherever both are used, and the
 * global Translator is set only while messages() runs.
 */
#include "i18n/Components.h"
#include "i18n/Translator.h"

#include <QFile>
#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QtTest>

// A form of plain components: name, owned list and the three string properties.
static QObject *component(QObject *owner, const QString &name, const QString &caption = {}, const QString &hint = {})
{
    // The owner becomes the QObject parent, so a form on the test's stack deletes its whole tree
    // when it goes out of scope.
    auto *c = new QObject(owner);
    c->setObjectName(name);
    // A plain QObject declares no such property, so this makes a dynamic one. An empty string
    // still makes it exist; only an invalid QVariant would remove it. Hence a component without a
    // caption has an empty Caption, while Text does not exist at all.
    c->setProperty("Caption", caption);
    c->setProperty("Hint", hint);
    // The order of these calls matters: an unnamed component is addressed in a language file by
    // its place in the owner's list.
    if (owner)
        RegisterComponent(owner, c);
    return c;
}

class TestI18n : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    void writeFile(const QString &name, const QByteArray &content)
    {
        // The QFile closes at the end of this helper, so the bytes are on disk before a translator
        // opens the file. A failed QVERIFY leaves only the helper; the calling test runs on.
        QFile f(m_dir.filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }

private slots:
    // clang-format off
    void escape_data()
    {
        QTest::addColumn<QString>("text");
        // Every row must hold in both directions, since escape() also turns this column back into
        // the text.
        QTest::addColumn<QString>("escaped");
        QTest::newRow("blanks around a word") << " word " << "\\ word$";
        QTest::newRow("line break") << "a\r\nb" << "a\\r\\nb";
        QTest::newRow("tab") << "a\tb" << "a\\tb";
        QTest::newRow("backslash kept") << "C:\\dir" << "C:\\dir";
        // The single blank is both first and last: it is written as a backslash with a blank, and
        // that blank, being last, becomes a dollar. Reading undoes the dollar first in effect,
        // giving backslash and blank, then one blank.
        QTest::newRow("one blank") << " " << "\\$";
        QTest::newRow("plain") << "Выход" << "Выход";
    }
    // clang-format on
    void escape()
    {
        QFETCH(QString, text);
        QFETCH(QString, escaped);
        QCOMPARE(EscapeLngText(text), escaped);
        QCOMPARE(UnescapeLngText(escaped), text);
    }

    // clang-format off
    void unescape_data()
    {
        // These rows are checked in one direction only, because escaping the text again would not
        // give the same value for all of them.
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("dollar meant as dollar reads as blank") << "5$" << "5 ";
        QTest::newRow("backslash n in a caption") << "a\\nb" << "a\nb";
        QTest::newRow("backslash before other") << "a\\x" << "a\\x";
        // The value is two backslashes and an n. The first backslash is followed by no letter it
        // can pair with and stays; the second pairs with the n and gives the line break.
        QTest::newRow("double backslash then n") << "\\\\n" << "\\\n";
        QTest::newRow("trailing backslash") << "a\\" << "a\\";
        QTest::newRow("lone backslash") << "\\" << "\\";
        // A backslash before a blank is dropped anywhere in the value, not just at its start.
        QTest::newRow("inner backslash blank") << "a\\ b" << "a b";
    }
    // clang-format on
    void unescape()
    {
        QFETCH(QString, value);
        QTEST(UnescapeLngText(value), "text");
    }

    void translateWalksNestedAndUnnamedComponents()
    {
        // Beside the lines that apply, the text holds those that must change nothing: a component
        // that does not exist, a property the button lacks, an empty value, and a line for Label
        // under another section.
        writeFile(QStringLiteral("t.lng"),
                  "[TestForm]\r\n"
                  ".TestForm.Caption=\\ Form$\r\n"
                  ".TestForm.Button.Caption=\xc2\xfb\xf5\xee\xe4\r\n" // "Выход" in cp1251
                  ".TestForm.Button.Hint=line1\\r\\nline2\r\n"
                  ".TestForm.Panel.[1].Caption=second unnamed\r\n"
                  ".TestForm.Panel.Inner.[0].Caption=deep\r\n"
                  ".TestForm.Panel.Missing.Caption=ignored\r\n"
                  ".TestForm.Button.Text=no such property\r\n"
                  ".TestForm.Label.Caption=\r\n"
                  "[Other]\r\n.TestForm.Label.Caption=wrong section\r\n");
        QObject form;
        form.setObjectName(QStringLiteral("TestForm"));
        form.setProperty("Caption", QStringLiteral("built in"));
        QObject *button = component(&form, QStringLiteral("Button"), QStringLiteral("Exit"));
        QObject *label = component(&form, QStringLiteral("Label"), QStringLiteral("keep"));
        QObject *panel = component(&form, QStringLiteral("Panel"));
        QObject *named = component(panel, QStringLiteral("Named"), QStringLiteral("named"));
        // Its index is 1 because named components are counted too: Named is 0, this one 1, Inner
        // 2. The file therefore addresses it as Panel.[1].
        QObject *unnamed = component(panel, QString(), QStringLiteral("unnamed"));
        QObject *inner = component(panel, QStringLiteral("Inner"));
        QObject *deep = component(inner, QString(), QStringLiteral("x"));

        TLexTranslator translator;
        // QTemporaryDir gives its path without a final slash, and the file name is joined straight
        // on to the directory.
        translator.SetDirectory(m_dir.path() + QLatin1Char('/'));
        translator.SetFileName(QStringLiteral("t.lng"));
        translator.TranslateForm(&form);
        QCOMPARE(form.property("Caption").toString(), QStringLiteral(" Form "));
        QCOMPARE(button->property("Caption").toString(), QStringLiteral("Выход"));
        QCOMPARE(button->property("Hint").toString(), QStringLiteral("line1\r\nline2"));
        // setProperty() on a QObject would silently create an unknown property, so the translator
        // has to find out first whether the component has it.
        QVERIFY(!button->property("Text").isValid());
        // Two lines could have changed this label: the empty value in its own section, which
        // leaves the text alone, and the one under [Other], which is not consulted.
        QCOMPARE(label->property("Caption").toString(), QStringLiteral("keep"));
        QCOMPARE(named->property("Caption").toString(), QStringLiteral("named"));
        QCOMPARE(unnamed->property("Caption").toString(), QStringLiteral("second unnamed"));
        QCOMPARE(deep->property("Caption").toString(), QStringLiteral("deep"));

        translator.SaveFormTranslation(&form);
        QFile saved(m_dir.filePath(QStringLiteral("Save.ln1")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const QByteArray text = saved.readAll();
        // Saving escapes again what translating unescaped: the blanks around Form come back as a
        // leading backslash and a final dollar, and lines end in CR LF.
        QVERIFY(text.startsWith("[TestForm]\r\n.TestForm.Caption=\\ Form$\r\n"));
        QVERIFY(text.contains(".TestForm.Button.Hint=line1\\r\\nline2\r\n"));
        QVERIFY(text.contains(".TestForm.Panel.[1].Caption=second unnamed\r\n"));
        QVERIFY(text.contains(".TestForm.Panel.Inner.[0].Caption=deep\r\n"));
        QVERIFY(!text.contains(".TestForm.Panel.Caption")); // empty texts are not written
        QVERIFY(!text.contains("Messages"));
    }

    void messages()
    {
        writeFile(QStringLiteral("m.lng"), "[Messages]\r\nMsg120=Settings changed\r\nMsg121=\r\n"
                                           "[Other]\r\nMsg122=elsewhere\r\n");
        TLexTranslator translator;
        translator.SetDirectory(m_dir.path() + QLatin1Char('/'));
        // Msg() looks texts up through this global. It points to a local object, so the test sets
        // it back to null before that object is destroyed.
        Translator = &translator;
        QCOMPARE(Msg(Msgs::SettingsChanged), QStringLiteral("Изменены настройки")); // no file yet
        translator.SetFileName(QStringLiteral("m.lng"));
        QCOMPARE(Msg(Msgs::SettingsChanged), QStringLiteral("Settings changed"));
        // Neither button text can come from the file: its [Messages] section has a text for 120
        // only, 121 is empty and 122 stands under [Other].
        QCOMPARE(Msg(Msgs::ButtonTelnetOn), QStringLiteral("Кнопка <Начать Telnet>"));
        QCOMPARE(Msg(Msgs::ButtonTelnetOff), QStringLiteral("Кнопка <Закончить Telnet>"));
        // A file that cannot be found also drops the texts of the one before it; Settings changed
        // must not linger.
        translator.SetFileName(QStringLiteral("missing.lng"));
        QCOMPARE(Msg(Msgs::SettingsChanged), QStringLiteral("Изменены настройки"));
        translator.SetFileName(QString());
        QCOMPARE(Msg(Msgs::SettingsChanged), QStringLiteral("Изменены настройки"));
        Translator = nullptr;
    }

    void changeLanguageKeepsCaptionTheNewFileLacks()
    {
        writeFile(QStringLiteral("a.lng"),
                  "[TestForm]\r\n.TestForm.Button.Caption=From A\r\n.TestForm.Label.Caption=Label A\r\n");
        writeFile(QStringLiteral("b.lng"), "[TestForm]\r\n.TestForm.Label.Caption=Label B\r\n");
        QObject form;
        form.setObjectName(QStringLiteral("TestForm"));
        QObject *button = component(&form, QStringLiteral("Button"), QStringLiteral("built in"));
        QObject *label = component(&form, QStringLiteral("Label"), QStringLiteral("built in"));
        TLexTranslator translator;
        translator.SetDirectory(m_dir.path() + QLatin1Char('/'));
        // ChangeLanguage() is given no form, so the forms it translates have to be handed over
        // first.
        translator.SetForms({&form});
        translator.ChangeLanguage(QStringLiteral("a.lng"));
        QCOMPARE(button->property("Caption").toString(), QStringLiteral("From A"));
        // The caption that b.lng lacks stays as a.lng left it. It does not go back to the built-in
        // text.
        translator.ChangeLanguage(QStringLiteral("b.lng"));
        QCOMPARE(translator.FileName(), QStringLiteral("b.lng"));
        QCOMPARE(button->property("Caption").toString(), QStringLiteral("From A"));
        QCOMPARE(label->property("Caption").toString(), QStringLiteral("Label B"));
    }

    // A text the program replaced after the window was built is a value, not a text to translate.
    void changeLanguageKeepsTextsTheProgramSet()
    {
        writeFile(QStringLiteral("v.lng"),
                  "[TestForm]\r\n.TestForm.Label.Caption=Label\r\n.TestForm.Count.Caption=0\r\n");
        QObject form;
        form.setObjectName(QStringLiteral("TestForm"));
        QObject *label = component(&form, QStringLiteral("Label"), QStringLiteral("built in"));
        QObject *count = component(&form, QStringLiteral("Count"), QStringLiteral("0"));
        TLexTranslator translator;
        translator.SetDirectory(m_dir.path() + QLatin1Char('/'));
        translator.SetForms({&form});
        // The text is replaced after SetForms() and before the change of language. The caption no
        // longer is the 0 the form was handed over with, so the 0 in v.lng must not overwrite the
        // 7.
        count->setProperty("Caption", QStringLiteral("7"));
        translator.ChangeLanguage(QStringLiteral("v.lng"));
        QCOMPARE(label->property("Caption").toString(), QStringLiteral("Label"));
        QCOMPARE(count->property("Caption").toString(), QStringLiteral("7"));
    }

    // Qt's standard buttons speak the chosen language: Russian with the built-in texts and Russian.lng.
    // clang-format off
    void standardButtonsFollowTheLanguage_data()
    {
        // The language chosen beforehand differs from the expected one in each row, so the result
        // has to come from the change itself.
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("cancel");
        QTest::newRow("built-in") << "English.lng" << "" << "Отмена";
        QTest::newRow("Russian.lng in any case") << "English.lng" << "russian.LNG" << "Отмена";
        QTest::newRow("English.lng") << "Russian.lng" << "English.lng" << "Cancel";
    }
    // clang-format on
    void standardButtonsFollowTheLanguage()
    {
        if (!QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_ru.qm")))
            QSKIP("Qt's Russian translations (qt6-translations-l10n) are not installed");
        QFETCH(QString, before);
        QFETCH(QString, language);
        TLexTranslator translator;
        translator.SetFileName(before);
        translator.ChangeLanguage(language);
        // The texts of Qt's standard buttons are looked up in the QPlatformTheme context. With no
        // Russian translation installed in the application, translate() returns the English source
        // text.
        QTEST(QCoreApplication::translate("QPlatformTheme", "Cancel"), "cancel");
    }

    // A language file named but not found is told once, and the built-in texts stay; the
    // built-in Russian needs no file.
    void missingLanguageFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("told");
        QTest::newRow("English") << "English.lng" << true;
        QTest::newRow("Russian") << "Russian.lng" << false;
        QTest::newRow("Russian, other case") << "RUSSIAN.LNG" << false;
        QTest::newRow("none") << "" << false;
    }
    void missingLanguageFile()
    {
        QFETCH(QString, name);
        QFETCH(bool, told);
        TLexTranslator translator;
        // The directory does not exist, so no name can be found in it. Whether that is reported
        // depends on the name alone.
        translator.SetDirectory(m_dir.path() + QStringLiteral("/nowhere/"));
        translator.SetFileName(name);
        QCOMPARE(!translator.FileProblem().isEmpty(), told);
        if (told)
            QVERIFY2(translator.FileProblem().contains(m_dir.path() + QStringLiteral("/nowhere/") + name),
                     qPrintable(translator.FileProblem()));
        // The default comes back in all four rows, reported or not.
        QCOMPARE(translator.GetMsgString(120, QStringLiteral("d")), QStringLiteral("d"));
    }

    void hostileLanguageFile()
    {
        QByteArray garbage(1 << 20, '\0');
        for (int i = 0; i < garbage.size(); ++i)
            garbage[i] = char((i * 7919) & 0xFF);
        // The last line has no line end, its value is a lone backslash, and the section header
        // ends in a bare CR. The message must still be found behind a megabyte of garbage.
        writeFile(QStringLiteral("bad.lng"), garbage + "\r\n[Messages]\rMsg120=\\");
        TLexTranslator translator;
        translator.SetDirectory(m_dir.path() + QLatin1Char('/'));
        translator.SetFileName(QStringLiteral("bad.lng"));
        QCOMPARE(translator.GetMsgString(120, QStringLiteral("d")), QStringLiteral("\\"));
        QCOMPARE(translator.GetMsgString(999, QStringLiteral("d")), QStringLiteral("d"));
        QCOMPARE(translator.FileProblem(), QString());

        // Megabytes of line ends: beyond the bound the file is refused, and the reason is told.
        writeFile(QStringLiteral("huge.lng"), QByteArray(IniFile::MaxBytes, '\n') + "[Messages]\r\nMsg120=x\r\n");
        translator.SetFileName(QStringLiteral("huge.lng"));
        // The refused file leaves no text behind, and the backslash read from bad.lng is gone as
        // well.
        QCOMPARE(translator.GetMsgString(120, QStringLiteral("d")), QStringLiteral("d"));
        QVERIFY2(translator.FileProblem().contains(QStringLiteral("huge.lng")), qPrintable(translator.FileProblem()));
        // Reading an acceptable file clears the problem reported for the one before.
        translator.SetFileName(QStringLiteral("bad.lng"));
        QCOMPARE(translator.FileProblem(), QString());
    }
};

QTEST_GUILESS_MAIN(TestI18n)
#include "test_i18n.moc"
