#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Output text files: Windows-1250 lines ended by CR LF.
namespace textfile
{

// The lines as they go into a file.
QByteArray encodeLines(const QStringList &lines);

// Appends the lines at the end of `path`, creating the file when missing.
// A last line left without its line end (a torn write) gets one first. The
// data is flushed and synced before the file is closed. False when anything
// failed, a short write included.
bool appendLines(const QString &path, const QStringList &lines);

// The file's lines; a line ends at CR LF, CR or LF, and a line end at the
// very end makes no empty last line. False when the file cannot be read.
bool readLines(const QString &path, QStringList &lines);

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
