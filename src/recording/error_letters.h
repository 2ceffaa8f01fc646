#pragma once

#include <QString>

// The error letters of a record period: "", "F", "C" or "FC". "F" (photocell
// obstructed) always stands before "C" (no answer), each at most once.
namespace letters
{

QString withPhotocell(const QString &flags); // "F" put in front when absent
QString withNoLink(const QString &flags);    // "C" appended when absent
// The letters of `current` plus those already stored in a monthly row.
QString merged(const QString &current, const QString &stored);

} // namespace letters
