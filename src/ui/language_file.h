#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// "lang.dat": Windows-1250 text whose line n replaces the text of slot n.
namespace language
{

// Lines of the text: ended by CR LF, LF or CR (the last needs none); a zero
// byte ends the text. No byte-order mark is recognised.
QStringList splitLines(const QByteArray &bytes);

// The lines of "lang.dat" in the current directory; nothing when the file is
// missing or cannot be read.
std::optional<QStringList> readFile(const QString &path = QStringLiteral("lang.dat"));

// Hands the lines of `order` to `apply`, one at a time, and stops at the
// first line number the file does not have.
void applyLines(const QStringList &lines, const QList<int> &order,
                const std::function<void(int slot, const QString &text)> &apply);

// Each window's order of lines.
inline const QList<int> kMainWindowOrder = {0,  1,  10, 11, 14, 16, 17, 18, 19,
                                            20, 21, 22, 23, 24, 27, 28, 29, 31};
inline const QList<int> kSettingsDialogOrder = {0,  2,  3,  4,  5,  6,  7,  8, 9,
                                                25, 26, 30, 10, 11, 12, 13, 14};
inline const QList<int> kAboutWindowOrder = {15};

} // namespace language
