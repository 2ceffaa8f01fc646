#pragma once

#include <QString>
#include <QStringList>

// The faces offered for the count's digits.
QStringList countFaces();
// The list's own spelling of `name` (letter case aside), or nothing when the
// list does not hold it.
QString listedCountFace(const QString &name);
