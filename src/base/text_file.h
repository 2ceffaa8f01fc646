#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// Output text files: Windows-1250 lines ended by CR LF.
namespace textfile
{

// The lines as they go into a file.
QByteArray encodeLines(const QStringList &lines);

// Appends the lines at the end of `path`, creating the file when missing.
// A last line left without its line end (a torn write) gets one first. The
// data is synced before the file is closed. Only a regular file is written
// (a FIFO or a device in its place never blocks). False when anything
// failed, a short write or a failed sync included; the file is then cut back
// to what it was (or removed when this call created it), so that a full disk
// never leaves a torn line behind.
bool appendLines(const QString &path, const QStringList &lines);

// The file's lines; a line ends at CR LF, CR or LF, and a line end at the
// very end makes no empty last line. Nothing when the file is missing (then
// `missing` is set), is no regular file, is larger than `maxBytes` or cannot
// be read.
std::optional<QStringList> readLines(const QString &path, qint64 maxBytes, bool *missing = nullptr);

// Replaces the whole file with the lines, atomically: they go to a temporary
// file in the same folder, which is synced and renamed over the old one, and
// the folder is synced. On any failure, a short write included, the old file
// stays as it was and the result is false.
bool replaceLines(const QString &path, const QStringList &lines);

// Creates the folder with its missing parents; the result says whether it
// exists afterwards.
bool ensureFolder(const QString &folder);

// The folder with a trailing "/".
QString withDelimiter(const QString &folder);

} // namespace textfile
