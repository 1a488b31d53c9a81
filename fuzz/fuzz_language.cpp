// The language-file reader: a hostile *.lng file translating a small form and the messages.
#include "FuzzSupport.h"
#include "i18n/Components.h"
#include "i18n/Translator.h"

#include <QObject>

namespace {

struct Form {
    QObject form, label, button, edit;
    Form()
    {
        form.setObjectName(QStringLiteral("FormMain"));
        for (QObject *component : {&label, &button, &edit})
            RegisterComponent(&form, component);
        label.setObjectName(QStringLiteral("Label1"));
        button.setObjectName(QStringLiteral("Button1"));
        edit.setObjectName(QString()); // an unnamed component is known by its index
        for (QObject *component : {&form, &label, &button, &edit})
            for (const char *property : {"Caption", "Text", "Hint"})
                component->setProperty(property, QStringLiteral("design"));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static TLexTranslator *translator = [] {
        fuzz::Quiet();
        auto *t = new TLexTranslator;
        t->SetDirectory(fuzz::ScratchFolder());
        Translator = t;
        return t;
    }();
    static Form form;
    // The translator keeps the file it has read: each input comes under a new name.
    static bool odd = false;
    odd = !odd;
    const QString name = odd ? QStringLiteral("Fuzz1.lng") : QStringLiteral("Fuzz2.lng");
    fuzz::WriteFile(fuzz::ScratchFolder() + name, fuzz::Bytes(data, size));
    translator->SetFileName(name);
    translator->TranslateForm(&form.form);
    for (int number : {0, 1, 42, 142, 999})
        Msg(number, QStringLiteral("default"));
    UnescapeLngText(EscapeLngText(fuzz::Text(data, size)));
    return 0;
}
