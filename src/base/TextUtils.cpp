#include "TextUtils.h"

#include <QStringView>

namespace {

constexpr char16_t Esc = 0x1b, Bel = 0x07;

bool inRange(QChar c, char16_t low, char16_t high)
{
    return c.unicode() >= low && c.unicode() <= high;
}

// The end of the control sequence that starts with the ESC at `at`: a CSI (ESC [ parameters
// intermediates final), a control string (OSC, DCS, SOS, PM, APC: up to BEL or ESC \), a
// sequence with intermediates (ESC ( B) or a two-character one (ESC 7). A sequence cut off by
// the text's end or by a character it cannot hold ends before that character.
qsizetype sequenceEnd(const QString &text, qsizetype at)
{
    const qsizetype size = text.size();
    qsizetype i = at + 1;
    if (i == size)
        return i;
    const QChar kind = text[i++];
    if (kind == QLatin1Char('[')) {
        while (i < size && inRange(text[i], 0x20, 0x3f))
            ++i;
        return i < size && inRange(text[i], 0x40, 0x7e) ? i + 1 : i;
    }
    if (QStringView(u"]PX^_").contains(kind)) {
        for (; i < size; ++i) {
            if (text[i] == Bel)
                return i + 1;
            if (text[i] == Esc) // ESC \ ends the string; another ESC starts a sequence of its own
                return i + 1 < size && text[i + 1] == QLatin1Char('\\') ? i + 2 : i;
        }
        return size;
    }
    if (inRange(kind, 0x20, 0x2f)) {
        while (i < size && inRange(text[i], 0x20, 0x2f))
            ++i;
        return i < size && inRange(text[i], 0x30, 0x7e) ? i + 1 : i;
    }
    return inRange(kind, 0x30, 0x7e) ? i : i - 1;
}

} // namespace

QString StripEscapes(const QString &text)
{
    QString result;
    result.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        if (text[i] == Esc) {
            i = sequenceEnd(text, i);
        } else {
            result += text[i];
            ++i;
        }
    }
    return result;
}

void StripPriority(QString &text)
{
    const qsizetype close = text.indexOf(QLatin1Char('>'));
    if (close >= 0)
        text.remove(0, close + 1);
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

bool IsValidIP(const QString &text)
{
    return text.size() >= 7 && text != QLatin1String("0.0.0.0");
}
