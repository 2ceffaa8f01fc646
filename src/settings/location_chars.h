#pragma once

#include <QChar>
#include <QString>

// The characters a location description may hold: they all make a valid part
// of a file name on every system the files travel to. Space, parentheses,
// hyphen, low line, digits, the Latin letters and the eighteen Polish letters
// of Windows-1250.
namespace locationchars
{

bool isAllowed(QChar c);
// The text without the characters that are not allowed.
QString filtered(const QString &text);
// The key filter of the location edit: backspace (8) passes besides the
// allowed characters.
bool passesKeyFilter(QChar typed);

} // namespace locationchars
