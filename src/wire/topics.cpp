/*
 * Builds, checks and takes apart the topic strings. The same character and length rules judge a
 * counter id and each level of a prefix, and the yes-or-no check rests on the one that words the
 * problem. One table ties the leaves to their names for both building and parsing, so the two
 * directions agree. The building functions join what they are given without checking it, so ids
 * and prefixes have to be checked beforehand.
 */
#include "wire/topics.h"

namespace wire
{

namespace
{

bool isIdChar(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'-';
}

// The character shown in a problem: printable as it is, else its code.
QString shown(QChar c)
{
    if (c.isPrint() && !c.isSpace())
        return QStringLiteral("\"%1\"").arg(c);
    // A space comes out as "U+0020" and a line feed as "U+000A", so the message stays on one line.
    return QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
}

QString levelProblem(const QString &level, const QString &what)
{
    if (level.isEmpty())
        return what + QStringLiteral(" is empty");
    if (level.size() > kMaxCounterIdLength)
        return QStringLiteral("%1 is longer than %2 characters (%3)")
            .arg(what)
            .arg(kMaxCounterIdLength)
            .arg(level.size());
    for (const QChar c : level) {
        if (!isIdChar(c))
            return QStringLiteral("%1 holds %2; only A-Z, a-z, 0-9, \"_\" and \"-\" may be used")
                .arg(what, shown(c));
    }
    return QString();
}

const QList<std::pair<Leaf, QString>> &leaves()
{
    static const QList<std::pair<Leaf, QString>> list{
        {Leaf::Record, QStringLiteral("record")},
        {Leaf::State, QStringLiteral("state")},
        {Leaf::Availability, QStringLiteral("availability")},
        {Leaf::Event, QStringLiteral("event")},
    };
    return list;
}

} // namespace

QString counterIdProblem(const QString &id)
{
    return levelProblem(id, QStringLiteral("the counter id"));
}

bool isCounterId(const QString &id)
{
    return counterIdProblem(id).isEmpty();
}

QString counterIdFromLocation(const QString &location)
{
    QString out;
    bool gap = false;
    for (const QChar c : location.normalized(QString::NormalizationForm_KD)) {
        // The decomposition splits "ó" into "o" and a mark. Were the mark not skipped before the
        // check below, it would count as a gap and "Łódź" would become "Lo_dz".
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        QChar a = c;
        // "ł" has no decomposition in Unicode, so it is mapped by hand.
        if (c == u'ł' || c == u'Ł')
            a = c == u'ł' ? u'l' : u'L';
        if (!isIdChar(a)) {
            gap = true;
            continue;
        }
        // The "_" waits for the next allowed character: "Hala 3 – Łódź" gives "Hala_3_Lodz", and a
        // gap at the end adds nothing.
        if (gap && !out.isEmpty())
            out += u'_';
        gap = false;
        out += a;
    }
    while (out.startsWith(u'_'))
        out.remove(0, 1);
    // A long location keeps its beginning: the id stays readable.
    out.truncate(kMaxCounterIdLength);
    // Comes after the cut, which can itself leave a "_" at the end.
    while (out.endsWith(u'_'))
        out.chop(1);
    return out.isEmpty() ? QStringLiteral("counter") : out;
}

QString prefixProblem(const QString &prefix)
{
    if (prefix.isEmpty())
        return QStringLiteral("the topic prefix is empty");
    // The split keeps empty parts, so "a//b" fails at level 2 and "/a" at level 1.
    const QStringList levels = prefix.split(u'/');
    for (qsizetype i = 0; i < levels.size(); ++i) {
        const QString problem = levelProblem(
            levels[i], levels.size() == 1
                           ? QStringLiteral("the topic prefix")
                           : QStringLiteral("level %1 of the topic prefix").arg(i + 1));
        if (!problem.isEmpty())
            return problem;
    }
    return QString();
}

QString leafName(Leaf leaf)
{
    for (const auto &[l, name] : leaves()) {
        if (l == leaf)
            return name;
    }
    return QString();
}

QString topic(const QString &prefix, const QString &counter, Leaf leaf)
{
    return prefix + u'/' + counter + u'/' + leafName(leaf);
}

QString alarmTopic(const QString &prefix, const QString &counter, const QString &alarmKind)
{
    return prefix + u'/' + counter + QStringLiteral("/alarm/") + alarmKind;
}

QString filter(const QString &prefix, Leaf leaf)
{
    return prefix + QStringLiteral("/+/") + leafName(leaf);
}

std::optional<Topic> parseTopic(const QString &prefix, const QString &topic)
{
    if (!topic.startsWith(prefix + u'/'))
        return std::nullopt;
    const QStringList parts = topic.mid(prefix.size() + 1).split(u'/');
    // An alarm topic has three parts here and gives nullopt.
    if (parts.size() != 2 || !isCounterId(parts[0]))
        return std::nullopt;
    for (const auto &[leaf, name] : leaves()) {
        if (parts[1] == name)
            return Topic{parts[0], leaf};
    }
    return std::nullopt;
}

} // namespace wire
