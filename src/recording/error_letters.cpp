/*
 * Adds letters to a flag text without repeating one; merged applies F first, then C, so an empty
 * current with stored "FC" becomes "F", then "FC".
 */
#include "error_letters.h"

namespace letters
{

QString withPhotocell(const QString &flags)
{
    return flags.contains(u'F') ? flags : QStringLiteral("F") + flags;
}

QString withNoLink(const QString &flags)
{
    return flags.contains(u'C') ? flags : flags + QStringLiteral("C");
}

QString merged(const QString &current, const QString &stored)
{
    QString result = current;
    if (stored.contains(u'F'))
        result = withPhotocell(result);
    if (stored.contains(u'C'))
        result = withNoLink(result);
    return result;
}

} // namespace letters
