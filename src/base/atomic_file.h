#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

// Replacing a whole file so that a reader sees the old file or the new one,
// never a part: the new content goes to a temporary file in the same folder,
// every write is checked, the data is synced, the temporary file is renamed
// over the old one and the folder is synced. On any failure the old file stays
// as it was, the temporary file is removed, and `error` says why.
namespace atomicfile
{

bool replace(const QString &path, const QByteArray &bytes, QString *error = nullptr);

// For writers that take a path (libraries that open the file themselves):
// `write` makes the temporary file at the path it is given and returns false
// when it could not, with `error` set when it knows why.
using PathWriter = std::function<bool(const QString &temporaryPath, QString *error)>;
bool replaceVia(const QString &path, const PathWriter &write, QString *error = nullptr);

} // namespace atomicfile
