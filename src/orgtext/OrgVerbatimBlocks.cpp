#include "orgtext/OrgVerbatimBlocks.h"

#include "orgtext/OrgChars.h"
#include "orgtext/OrgTextLine.h"

#include <QByteArray>
#include <QHash>

#include <algorithm>

namespace {


bool verbatimIsHeading(QByteArrayView line)
{
    return OrgTextLine::headingLevel(line) > 0;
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

bool isEnvironmentNameChar(char c)
{
    return OrgChars::isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '*';
}

// The lower-case name of a LaTeX environment's begin line, `\begin{NAME}`
// after blanks in any letter case, or empty.
QByteArray environmentBegin(QByteArrayView line)
{
    qsizetype b = 0;
    while (b < line.size() && OrgChars::isBlank(line[b]))
        ++b;
    if (line.size() - b < 7 || line.sliced(b, 7).compare("\\begin{", Qt::CaseInsensitive) != 0)
        return {};
    const qsizetype from = b + 7;
    qsizetype q = from;
    while (q < line.size() && isEnvironmentNameChar(line[q]))
        ++q;
    if (q == from || q >= line.size() || line[q] != '}')
        return {};
    return line.sliced(from, q - from).toByteArray().toLower();
}

// The lower-case NAME of the `\end{NAME}` (in any letter case) that ends the
// line, blanks after it aside (text may come before it), or empty.
QByteArray environmentEnd(QByteArrayView line)
{
    qsizetype e = line.size();
    while (e > 0 && OrgChars::isBlank(line[e - 1]))
        --e;
    if (e == 0 || line[e - 1] != '}')
        return {};
    qsizetype from = e - 1;
    while (from > 0 && isEnvironmentNameChar(line[from - 1]))
        --from;
    if (from == e - 1 || from < 5 || line.sliced(from - 5, 5).compare("\\end{", Qt::CaseInsensitive) != 0)
        return {};
    return line.sliced(from, e - 1 - from).toByteArray().toLower();
}

} // namespace

std::vector<bool> OrgVerbatimBlocks::insideLines(qsizetype count, const LineAt &line)
{
    std::vector<bool> inside(size_t(count), false);
    // For each type, the line before which a search already found no end
    // line of that type: a later begin line before it has no end either.
    QHash<QByteArray, qsizetype> noEndBefore;
    // The lines that end a LaTeX environment, by its name, and the headings,
    // each in line order: an environment finds its end without reading on.
    QHash<QByteArray, std::vector<qsizetype>> environmentEnds;
    std::vector<qsizetype> headings;
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArrayView text = line(i);
        if (verbatimIsHeading(text))
            headings.push_back(i);
        else if (const QByteArray name = environmentEnd(text); !name.isEmpty())
            environmentEnds[name].push_back(i);
    }
    for (qsizetype i = 0; i < count; ++i) {
        const QByteArray type = verbatimBegin(line(i));
        if (!type.isEmpty()) {
            if (noEndBefore.value(type, -1) > i)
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
            continue;
        }
        // A LaTeX environment: up to the first line of the same name's end
        // (its begin line included) if that comes before the next heading.
        const QByteArray name = environmentBegin(line(i));
        if (name.isEmpty())
            continue;
        const auto found = environmentEnds.constFind(name);
        if (found == environmentEnds.cend())
            continue;
        const auto end = std::lower_bound(found->begin(), found->end(), i);
        const auto heading = std::upper_bound(headings.begin(), headings.end(), i);
        if (end == found->end() || (heading != headings.end() && *heading < *end))
            continue;
        for (qsizetype k = i; k <= *end; ++k)
            inside[size_t(k)] = true;
        i = *end;
    }
    return inside;
}
