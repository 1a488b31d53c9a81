/*
 * Holds an INI file in memory as lines of raw bytes and answers every read from that copy. The
 * constructor splits the file once; reads and writes then share find, which gives either the key's
 * line or the place where a new one belongs. Names are decoded only to compare them, so a line
 * that no write touches goes back to disk byte for byte. A write changes the lines first and then
 * saves the whole copy, at once or, between BeginUpdate and EndUpdate, at the end.
 */
#include "IniFile.h"

#include "Cp1251.h"
#include "FileError.h"

#include <QFile>
#include <QSaveFile>

namespace {

const QByteArray ByteOrderMark = QByteArrayLiteral("\xEF\xBB\xBF");

// Strips blanks and tabs only; an empty or all-blank text gives an empty one, since begin then
// meets end.
QByteArray trimmedBlanks(const QByteArray &text)
{
    qsizetype begin = 0, end = text.size();
    while (begin < end && (text[begin] == ' ' || text[begin] == '\t'))
        ++begin;
    while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '\t'))
        --end;
    return text.mid(begin, end - begin);
}

// The bytes are decoded before the comparison so that letters above 0x7F also match regardless of
// case.
bool sameName(const QByteArray &bytes, const QString &name)
{
    return FromAnsi(trimmedBlanks(bytes)).compare(name.trimmed(), Qt::CaseInsensitive) == 0;
}

// The name of a section header line, or nothing.
bool sectionName(const QByteArray &line, QByteArray &name)
{
    const QByteArray text = trimmedBlanks(line);
    if (!text.startsWith('['))
        return false;
    const qsizetype close = text.indexOf(']');
    // Without a closing bracket the rest of the line is the name: "[Main" and "[Main]" both give
    // "Main". Text after the bracket is ignored.
    name = text.mid(1, close < 0 ? -1 : close - 1);
    return true;
}

// Where the text of the line at from ends: at its line end, or at the end of data.
qsizetype textEnd(const QByteArray &data, qsizetype from)
{
    while (from < data.size() && data[from] != '\n' && data[from] != '\r')
        ++from;
    return from;
}

// Past the line end at end: "\r\n", "\n" or "\r"; end itself at the end of data.
qsizetype lineEnd(const QByteArray &data, qsizetype end)
{
    // Testing CR before LF takes "\r\n" as one line end, while "\n\r" counts as two.
    if (end < data.size() && data[end] == '\r')
        ++end;
    if (end < data.size() && data[end] == '\n')
        ++end;
    return end;
}

bool isBlank(const QByteArray &data, qsizetype from, qsizetype to)
{
    for (; from < to; ++from)
        if (data[from] != ' ' && data[from] != '\t')
            return false;
    return true;
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path))
{
    QFile file(m_path);
    // A missing or unreadable file leaves no lines, so each read gives its default.
    if (!file.open(QIODevice::ReadOnly))
        return;
    if (file.size() > MaxBytes) {
        m_tooLarge = true;
        return;
    }
    // Asking for one byte more than the limit tells a file of exactly MaxBytes from one that has
    // grown past it.
    const QByteArray data = file.read(MaxBytes + 1);
    if (data.size() > MaxBytes) { // it grew meanwhile
        m_tooLarge = true;
        return;
    }
    // An editor's UTF-8 byte-order mark is no part of the first section's header; it is kept.
    if (data.startsWith(ByteOrderMark))
        m_byteOrderMark = ByteOrderMark;
    qsizetype start = m_byteOrderMark.size();
    while (start < data.size()) {
        const qsizetype end = textEnd(data, start);
        qsizetype next = lineEnd(data, end);
        // The blank lines that follow go into this line's end: they cost no line of their own.
        for (qsizetype blankEnd = 0; next < data.size(); next = lineEnd(data, blankEnd)) {
            // "a=1\r\n\r\n[b]" becomes two lines: "a=1" with the end "\r\n\r\n", and "[b]" with an
            // empty end. Blanks at the end of the file without a line end stay a line of their
            // own, because only the last line may lack a terminator.
            blankEnd = textEnd(data, next);
            if (lineEnd(data, blankEnd) == blankEnd || !isBlank(data, next, blankEnd))
                break;
        }
        m_lines.push_back({data.mid(start, end - start), data.mid(end, next - end)});
        start = next;
    }
}

// One pass that returns at the first matching key. Without a key, sectionEnd is the index at which
// to insert one; without the section, all three fields stay -1.
IniFile::Position IniFile::find(const QString &section, const QString &key) const
{
    Position pos;
    bool inSection = false;
    for (int i = 0; i < int(m_lines.size()); ++i) {
        const QByteArray &text = m_lines[i].text;
        QByteArray name;
        if (sectionName(text, name)) {
            if (inSection)
                break; // first matching section only
            inSection = sameName(name, section);
            // An empty section still needs a place for its first key: right after the header.
            if (inSection)
                pos.sectionLine = pos.sectionEnd = i;
            continue;
        }
        if (!inSection)
            continue;
        // Comments and other text count as content too, so a new key goes below them.
        if (!trimmedBlanks(text).isEmpty())
            pos.sectionEnd = i;
        const qsizetype eq = text.indexOf('=');
        // The test for eq > 0 passes over lines that begin with "=", which have no name.
        if (eq > 0 && sameName(text.left(eq), key)) {
            pos.keyLine = i;
            return pos;
        }
    }
    if (pos.sectionEnd >= 0)
        ++pos.sectionEnd;
    return pos;
}

bool IniFile::KeyExists(const QString &section, const QString &key) const
{
    return find(section, key).keyLine >= 0;
}

QString IniFile::ReadString(const QString &section, const QString &key, const QString &def) const
{
    const Position pos = find(section, key);
    if (pos.keyLine < 0)
        return def;
    const QByteArray &text = m_lines[pos.keyLine].text;
    // Only the first "=" separates: "a = b=c" reads as "b=c". A key with nothing after it gives an
    // empty text, not def.
    return FromAnsi(trimmedBlanks(text.mid(text.indexOf('=') + 1)));
}

int IniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    int value = 0;
    // The empty default does not parse as a number, so a missing key and an unreadable value both
    // end in def.
    return ParseIniInteger(ReadString(section, key, QString()), value) ? value : def;
}

bool IniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    // Any nonzero number is true; a word such as "yes" is no number and gives def.
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

void IniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    const QByteArray line = ToAnsi(key) + '=' + ToAnsi(value);
    const Position pos = find(section, key);
    if (pos.keyLine >= 0) {
        // The whole line is replaced, with the key spelled as the caller gives it; its terminator,
        // and so the blank lines after it, stay.
        m_lines[pos.keyLine].text = line;
    } else {
        const int at = pos.sectionLine < 0 ? int(m_lines.size()) : pos.sectionEnd;
        // The last line of a file may have no line end; without one the new line would run on from
        // it.
        if (at > 0 && m_lines[at - 1].terminator.isEmpty())
            m_lines[at - 1].terminator = "\r\n";
        std::vector<Line> added;
        if (pos.sectionLine < 0)
            added.push_back({'[' + ToAnsi(section) + ']', "\r\n"});
        added.push_back({line, "\r\n"});
        // A key goes after the section's last key, before the blank lines that follow it.
        if (pos.sectionLine >= 0) {
            QByteArray &before = m_lines[at - 1].terminator;
            // Splits the previous line's terminator after its own line end and hands the blank
            // lines to the new key. With "\r\n\r\n" before it, the previous line keeps "\r\n" and
            // the new one ends in "\r\n\r\n", so the gap before the next section survives.
            const qsizetype own = lineEnd(before, 0);
            added.back().terminator += before.mid(own);
            before.truncate(own);
        }
        m_lines.insert(m_lines.begin() + at, added.begin(), added.end());
    }
    if (!m_deferred)
        save();
}

void IniFile::EndUpdate()
{
    // Cleared before saving, so that a save that throws does not leave later writes deferred.
    m_deferred = false;
    save();
}

void IniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    WriteString(section, key, QString::number(value));
}

void IniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::save() const
{
    if (m_tooLarge) // the file is not what this program wrote: it is left as it is
        throw FileError(m_path, QStringLiteral("> %1 B").arg(MaxBytes));
    const bool created = !QFile::exists(m_path);
    QSaveFile file(m_path);
    // Without the fallback, a folder that allows no temporary file makes open fail instead of
    // having the old file overwritten in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        throw FileError(m_path, file.errorString());
    if (created) // the file may hold scrambled secrets
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray content = m_byteOrderMark;
    for (const Line &line : m_lines)
        content += line.text + line.terminator;
    if (file.write(content) != content.size()) {
        // The error text is taken before cancelWriting, so that the exception reports the failed
        // write.
        const QString error = file.errorString();
        file.cancelWriting();
        throw FileError(m_path, error);
    }
    if (!file.commit())
        throw FileError(m_path, file.errorString());
}

// Leaves value untouched when the text is no number or is out of range.
bool ParseIniInteger(const QString &text, int &value)
{
    const QString t = text.trimmed();
    bool ok = false;
    if (t.size() >= 3 && t[0] == QLatin1Char('0') && (t[1] == QLatin1Char('x') || t[1] == QLatin1Char('X'))) {
        // Hexadecimal is read as unsigned so that all 32 bits can be given: "0xFFFFFFFF" becomes
        // -1.
        const uint hex = t.mid(2).toUInt(&ok, 16);
        if (ok)
            value = int(hex);
        return ok;
    }
    const int dec = t.toInt(&ok, 10);
    if (ok)
        value = dec;
    return ok;
}
