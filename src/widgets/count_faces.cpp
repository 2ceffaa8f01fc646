/*
 * Matches a name against a fixed list of faces without regard to letter case, so "ARIAL" comes
 * back as "Arial".
 */
#include "count_faces.h"

QStringList countFaces()
{
    return {QStringLiteral("Arial"), QStringLiteral("Bitstream Vera Sans Mono"),
            QStringLiteral("Courier New"), QStringLiteral("Courier Now"),
            QStringLiteral("Speculum")};
}

QString listedCountFace(const QString &name)
{
    for (const QString &face : countFaces()) {
        if (face.compare(name, Qt::CaseInsensitive) == 0)
            return face;
    }
    return QString();
}
