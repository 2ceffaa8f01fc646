#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The password from a file that only its owner may read or write: its first
// line, without the line end. Nothing, with the reason in `error` (never the
// password), when the file is missing, not a regular file, too large, or its
// group or others may read or write it.
std::optional<QByteArray> readPasswordFile(const QString &path, QString *error);
