#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <stdexcept>

// An INI file read and written by the rules of the Windows profile functions,
// which the settings file has always followed, and the comment rule both
// programs share (base/ini_text.h): section and key without regard to letter
// case, the value after the first "=" with its blanks trimmed, a comment after
// " ;" dropped and one pair of enclosing quotes dropped, ended at its first
// NUL, at most 2047 characters; a write replaces the key's own line or adds it
// at the end of its section and leaves every other line as it was, quoting a
// value that would not read back otherwise. A file saved as UTF-8 (valid
// UTF-8 with letters beyond ASCII) is read and written as UTF-8, any other as
// Windows-1250. Only a regular file of at most kMaxTextFileBytes is read:
// anything else (a FIFO, a device, a folder) reads as a missing file and is
// never written over.
namespace profile
{

// A failed write; what() reads "Unable to write to <path>".
class WriteError : public std::runtime_error
{
public:
    explicit WriteError(const QString &path);
    QString text() const { return QString::fromUtf8(what()); }
};

inline constexpr int kMaxValueLength = 2047;

// Decimal with an optional sign, or hexadecimal after "0x", "0X" or "$";
// nothing for any other text.
std::optional<qint32> parseInteger(const QString &text);

// The value of section/key in the file's bytes, or nothing when missing.
std::optional<QString> valueIn(const QByteArray &content, const QString &section,
                               const QString &key);
// The file's bytes with section/key set to value.
QByteArray withValue(const QByteArray &content, const QString &section, const QString &key,
                     const QString &value);

QString readString(const QString &path, const QString &section, const QString &key,
                   const QString &fallback);
qint32 readInteger(const QString &path, const QString &section, const QString &key,
                   qint32 fallback);
// Read as an integer: 0 false, any other number true.
bool readBool(const QString &path, const QString &section, const QString &key, bool fallback);

// Each write has reached the file when it returns; throws WriteError.
void writeString(const QString &path, const QString &section, const QString &key,
                 const QString &value);
void writeInteger(const QString &path, const QString &section, const QString &key, qint32 value);
void writeBool(const QString &path, const QString &section, const QString &key, bool value);

} // namespace profile
