/*
 * Trims an event kind, lowers its case and joins its words with "_".
 */
#include "wire/fields.h"

#include <QRegularExpression>

namespace wire
{

QString normalisedEventKind(const QString &kind)
{
    static const QRegularExpression gaps(QStringLiteral("[\\s-]+"));
    QString k = kind.trimmed().toLower();
    k.replace(gaps, QStringLiteral("_"));
    return k;
}

} // namespace wire
