/*
 * Brings the counts in heading titles in line with the headings below them and returns the new
 * bytes; the input stays as it is. recount() gets the keyword sets from keywordsOf() and lines and
 * levels from an OrgEntryLocator, tallies each given heading's direct children and collects the
 * replacements. They are applied at the end, so all offsets refer to the original bytes until
 * then.
 */
#include "data/sections/ParentCookieRecount.h"

#include "data/sections/OrgEntryLocator.h"
#include "platform/StatisticsCookie.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <climits>

namespace {

// A word is in one set at most. Words are compared as bytes, so case matters.
struct Keywords
{
    QSet<QByteArray> open;
    QSet<QByteArray> done;
};

// The words of one `#+TODO:`-style value: `(x)` shortcuts and `!`/`@` log
// markers stripped; the words after `|` (or the last word, without one)
// are done-type.
void addLine(Keywords &keywords, const QByteArray &value)
{
    QList<QByteArray> words;
    qsizetype bar = -1;
    for (const QByteArray &raw : value.simplified().split(' ')) {
        if (raw.isEmpty())
            continue;
        if (raw == "|") {
            if (bar < 0)
                bar = words.size();
            continue;
        }
        QByteArray word = raw;
        const qsizetype paren = word.indexOf('(');
        if (paren > 0)
            word.truncate(paren);
        while (!word.isEmpty() && (word.endsWith('!') || word.endsWith('@')))
            word.chop(1);
        if (!word.isEmpty())
            words.append(word);
    }
    if (bar < 0)
        bar = words.size() - 1;
    for (qsizetype i = 0; i < words.size(); ++i) {
        // The first declaration of a word wins, across lines too.
        if (keywords.open.contains(words[i]) || keywords.done.contains(words[i]))
            continue;
        (i >= bar ? keywords.done : keywords.open).insert(words[i]);
    }
}

Keywords keywordsOf(const QByteArray &bytes)
{
    static const QRegularExpression line(QStringLiteral("^#\\+(?:TODO|SEQ_TODO|TYP_TODO):(.*)$"),
                                         QRegularExpression::MultilineOption
                                             | QRegularExpression::CaseInsensitiveOption);
    Keywords keywords;
    bool declared = false;
    auto it = line.globalMatch(QString::fromUtf8(bytes));
    while (it.hasNext()) {
        declared = true;
        addLine(keywords, it.next().captured(1).trimmed().toUtf8());
    }
    // A declaring line without words still counts as declared: both sets then stay empty and no
    // child is counted.
    if (!declared) {
        keywords.open = {"TODO", "NEXT", "WAITING", "SOMEDAY", "PROJECT", "CALL", "EMAIL"};
        keywords.done = {"DONE", "CANCELLED"};
    }
    return keywords;
}

// The first word after a heading's stars, or "" for a heading without one.
QByteArray firstWord(const QByteArray &line, int level)
{
    qsizetype i = level;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
        ++i;
    qsizetype end = i;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' && line[end] != '\n')
        ++end;
    return line.mid(i, end - i);
}

} // namespace

QByteArray ParentCookieRecount::recount(const QByteArray &bytes, const QList<qsizetype> &headingStarts)
{
    const Keywords keywords = keywordsOf(bytes);
    const OrgEntryLocator locator(bytes);
    struct Change { qsizetype at; qsizetype length; QByteArray text; };
    QList<Change> changes;
    QSet<qsizetype> seen;
    for (const qsizetype start : headingStarts) {
        if (seen.contains(start))
            continue;
        // Several entries cut from one parent can give its offset repeatedly. Queuing its changes
        // twice would replace bytes that the first pass had already shifted.
        seen.insert(start);
        qsizetype heading = -1;
        for (qsizetype l = 0; l < locator.lineCount(); ++l) {
            if (locator.byteStart(l) == start) {
                heading = l;
                break;
            }
        }
        if (heading < 0 || locator.headingLevel(heading) == 0)
            continue;
        int done = 0;
        int total = 0;
        // A direct child: no heading between it and the parent stands higher.
        int highest = INT_MAX;
        const qsizetype end = locator.subtreeEnd(heading);
        for (qsizetype l = heading + 1; l < end; ++l) {
            const int level = locator.headingLevel(l);
            if (level == 0)
                continue;
            // Children at levels 3, 2, 3, 2 below a level-1 parent: the first passes, the 2 passes
            // and lowers `highest` to 2, the next 3 is the child of that 2 and is left out, the
            // last 2 passes.
            if (level <= highest) {
                const QByteArray word = firstWord(locator.slice(l, l + 1), level);
                if (keywords.done.contains(word)) {
                    ++done;
                    ++total;
                } else if (keywords.open.contains(word)) {
                    ++total;
                }
            }
            // Headings without a keyword lower it too, so their own children are not taken for the
            // parent's.
            highest = std::min(highest, level);
        }
        // The cookies stand in the title: before a trailing tag group.
        QByteArray line = locator.slice(heading, heading + 1);
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        // Latin-1 maps each byte to one character, so the match position is also a byte offset,
        // even in a title with multi-byte UTF-8 characters.
        static const QRegularExpression tags(QStringLiteral("[ \\t]+:[^ \\t]+:[ \\t]*$"));
        const QRegularExpressionMatch tagMatch = tags.match(QString::fromLatin1(line));
        const qsizetype titleEnd = tagMatch.hasMatch() ? tagMatch.capturedStart() : line.size();
        for (qsizetype i = locator.headingLevel(heading); i < titleEnd; ++i) {
            // The view ends at the title's end, so a cookie cannot reach into the tags.
            const qsizetype cookieEnd = StatisticsCookie::endAt(QByteArrayView(line).first(titleEnd), i);
            if (cookieEnd < 0)
                continue;
            const QByteArrayView cookie = QByteArrayView(line).sliced(i, cookieEnd - i);
            const QByteArray text = StatisticsCookie::text(cookie, done, total);
            if (text != cookie)
                changes.append({start + i, cookieEnd - i, text});
            // The loop's increment then lands just behind the cookie, and further cookies in the
            // title are handled as well.
            i = cookieEnd - 1;
        }
    }
    // Back to front, so a replacement of another length, such as "[9/10]" by "[9/9]", moves no
    // offset still to be used.
    std::sort(changes.begin(), changes.end(), [](const Change &a, const Change &b) { return a.at > b.at; });
    QByteArray out = bytes;
    for (const Change &change : changes)
        out.replace(change.at, change.length, change.text);
    return out;
}
