#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

// "lang.dat": Windows-1250 (or UTF-8, when saved so: textencoding::detect)
// text whose line n replaces the text of slot n.
namespace language
{

// Lines of the text: ended by CR LF, LF or CR (the last needs none); a zero
// byte ends the text. A UTF-8 byte-order mark is dropped.
QStringList splitLines(const QByteArray &bytes);

// The lines of "lang.dat" in the current directory; nothing when the file is
// missing or cannot be read.
std::optional<QStringList> readFile(const QString &path = QStringLiteral("lang.dat"));

// Which line of the file sets what, in the order a window takes them.
template <typename Target>
using LineTable = std::vector<std::pair<int, std::function<void(Target &, const QString &)>>>;

// Applies the table's lines in its order and stops at the first line number
// the file does not have.
template <typename Target>
void apply(const QStringList &lines, const LineTable<Target> &table, Target &target)
{
    for (const auto &[line, set] : table) {
        if (line >= lines.size())
            return;
        set(target, lines.at(line));
    }
}

} // namespace language
