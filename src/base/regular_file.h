#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reading a file the program only ever expects to be a plain file: a FIFO, a
// device or a folder in its place must never block the program or feed it
// without end. Opened without blocking, checked to be a regular file, read up
// to `maxBytes`; nothing when it is missing, not a regular file, larger than
// that, or unreadable. `missing` tells the first case from the others.
std::optional<QByteArray> readRegularFile(const QString &path, qint64 maxBytes,
                                          bool *missing = nullptr);

// The same checks for a reader that streams the file: an open descriptor of
// a regular file (the caller closes it) and its size, or -1.
int openRegularFile(const QString &path, qint64 *size = nullptr, bool *missing = nullptr);

// Sizes past which a file the program reads is taken as not one of its own.
inline constexpr qint64 kMaxTextFileBytes = 8 * 1024 * 1024; // settings, lang.dat, info.dat
