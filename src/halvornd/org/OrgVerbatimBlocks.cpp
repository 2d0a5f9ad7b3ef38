#include "halvornd/org/OrgVerbatimBlocks.h"

#include "halvornd/org/OrgChars.h"

#include <QByteArray>
#include <QHash>

namespace {


bool verbatimIsHeading(QByteArrayView line)
{
    qsizetype stars = 0;
    while (stars < line.size() && line[stars] == '*')
        ++stars;
    return stars > 0 && stars < line.size() && OrgChars::isBlank(line[stars]);
}

// The text after `#+<word>` at the start of a line (blanks before it
// allowed), matched in any letter case; an empty view when the line does not
// start so.
bool verbatimMark(QByteArrayView line, QByteArrayView word, QByteArrayView *rest)
{
    qsizetype b = 0;
    while (b < line.size() && OrgChars::isBlank(line[b]))
        ++b;
    if (line.size() - b < 2 + word.size() || line[b] != '#' || line[b + 1] != '+')
        return false;
    if (QByteArrayView(line.sliced(b + 2, word.size())).compare(word, Qt::CaseInsensitive) != 0)
        return false;
    *rest = line.sliced(b + 2 + word.size());
    return true;
}

// The lower-case type of a verbatim block's begin line, or empty.
QByteArray verbatimBegin(QByteArrayView line)
{
    QByteArrayView rest;
    if (!verbatimMark(line, "begin_", &rest))
        return {};
    qsizetype n = 0;
    while (n < rest.size() && !OrgChars::isBlank(rest[n]))
        ++n;
    const QByteArray type = rest.first(n).toByteArray().toLower();
    if (type == "src" || type == "example" || type == "export" || type == "comment" || type == "verse")
        return type;
    return {};
}

bool verbatimEnd(QByteArrayView line, QByteArrayView type)
{
    QByteArrayView rest;
    if (!verbatimMark(line, "end_", &rest) || rest.size() < type.size()
        || rest.first(type.size()).compare(type, Qt::CaseInsensitive) != 0)
        return false;
    for (const char c : rest.sliced(type.size()))
        if (!OrgChars::isBlank(c))
            return false;
    return true;
}

} // namespace

std::vector<bool> OrgVerbatimBlocks::insideLines(qsizetype count, const LineAt &line)
{
    std::vector<bool> inside(size_t(count), false);
    // For each type, the line before which a search already found no end
    // line of that type: a later begin line before it has no end either.
    QHash<QByteArray, qsizetype> noEndBefore;
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArray type = verbatimBegin(line(i));
        if (type.isEmpty() || noEndBefore.value(type, -1) > i)
            continue;
        qsizetype j = i + 1;
        while (j < count && !verbatimIsHeading(line(j)) && !verbatimEnd(line(j), type))
            ++j;
        if (j < count && !verbatimIsHeading(line(j))) {
            for (qsizetype k = i + 1; k < j; ++k)
                inside[size_t(k)] = true;
            i = j;
        } else {
            noEndBefore.insert(type, j);
        }
    }
    return inside;
}
