#pragma once

#include <QByteArray>
#include <QString>
#include <vector>

// An INI file with the semantics of the Windows private-profile functions: case-insensitive
// names, first match wins, a write replaces the value in place or appends it to its section,
// every other byte of the file stays as it was. 8-bit text in the ANSI code page.
class IniFile final {
public:
    // A larger file is no settings or language file: it is neither read nor replaced.
    static constexpr qint64 MaxBytes = 4 * 1024 * 1024;

    explicit IniFile(QString path); // reads the file if it exists; creates nothing

    const QString &path() const { return m_path; }
    // The file is larger than MaxBytes: every read gives the default, every write throws FileError.
    bool TooLarge() const { return m_tooLarge; }

    bool KeyExists(const QString &section, const QString &key) const;
    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    int ReadInteger(const QString &section, const QString &key, int def) const;
    bool ReadBool(const QString &section, const QString &key, bool def) const;

    // Each write replaces the file atomically; throws FileError when that fails.
    void WriteString(const QString &section, const QString &key, const QString &value);
    void WriteInteger(const QString &section, const QString &key, int value);
    void WriteBool(const QString &section, const QString &key, bool value);

    // The writes between BeginUpdate and EndUpdate replace the file together, atomically, at
    // EndUpdate (which throws FileError when that fails).
    void BeginUpdate() { m_deferred = true; }
    void EndUpdate();

private:
    struct Line {
        QByteArray text;       // without the line end
        QByteArray terminator; // "\r\n", "\n", "\r" or empty for the last line, with the blank lines after
    };
    struct Position {
        int sectionLine = -1; // index of the section header, -1 if missing
        int keyLine = -1;     // index of the key line, -1 if missing
        int sectionEnd = -1;  // index after the last key-or-blank line of the section
    };

    Position find(const QString &section, const QString &key) const;
    void save() const;

    QString m_path;
    QByteArray m_byteOrderMark;
    std::vector<Line> m_lines;
    bool m_deferred = false;
    bool m_tooLarge = false;
};

// Decimal int; a value of three or more characters beginning with 0x or 0X is hexadecimal.
bool ParseIniInteger(const QString &text, int &value);
