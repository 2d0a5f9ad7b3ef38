/*
 * Looks for the query's characters in the target, in order and with gaps allowed, then scores
 * where they fell. Texts that pass isUnitText() are walked by code unit; if either text fails it,
 * both are walked as MatchText characters. Both routes end in scoreOf(), so they share one scoring
 * rule. For repeated matching, prepare() does the folding and splitting once and matchInto()
 * reuses them; the string overload of match() does that work on each call. No state is kept
 * between calls.
 */
#include "universal/FuzzyMatcher.h"

#include <algorithm>

namespace {

// Texts whose every code unit is a character of its own and lower-cases to
// one code unit (below U+0300, apart from U+0130 and CR LF pairs) are
// matched unit by unit, without copying them: most titles and tags.
bool isUnitText(const QString &text)
{
    const QChar *data = text.constData();
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const char16_t unit = data[i].unicode();
        if (unit >= 0x0300 || unit == 0x0130)
            return false;
        // The pair counts as one character, so code unit indexes after it would run ahead of
        // character indexes.
        if (unit == u'\r' && i + 1 < length && data[i + 1].unicode() == u'\n')
            return false;
    }
    return true;
}

// Folds one unit to one unit, which holds only for texts that passed isUnitText(). ASCII is
// handled by arithmetic ('A' 65 becomes 'a' 97) without a Unicode lookup.
inline char16_t comparedUnit(QChar c, bool caseSensitive)
{
    const char16_t unit = c.unicode();
    if (caseSensitive)
        return unit;
    if (unit < 0x80)
        return (unit >= u'A' && unit <= u'Z') ? char16_t(unit + 32) : unit;
    return QChar::toLower(unit);
}

// The score of a match; `at(p)` gives the compared target's character at p.
// The order of the additions is part of the result: it fixes the last bits.
template <typename CharacterAt>
double scoreOf(const std::vector<int> &positions, int targetLength, int queryLength, CharacterAt at)
{
    // Needs at least one position, since front() is read below; callers turn away empty queries
    // first. For "ab" in "ab", with 'a' not a boundary: 100 + 0.5 for the adjacent pair + 2.0 for
    // the start + 3.0 for the early first hit, then 100 / 2 on top, giving 155.5.
    double score = 100.0;
    for (size_t i = 1; i < positions.size(); ++i) {
        if (positions[i] == positions[i - 1] + 1)
            score += 0.5;
    }
    for (const int p : positions) {
        if (p == 0 || MatchText::isBoundary(at(p - 1)))
            score += 2.0;
    }
    // Rewards a capital right after a small letter. When case is ignored, `at` returns lower-cased
    // characters, so this is a bonus for case-sensitive matches.
    for (const int p : positions) {
        if (p >= 1 && MatchText::isUpperCase(at(p)) && MatchText::isLowerCase(at(p - 1)))
            score += 1.5;
    }
    const int first = positions.front();
    // An early first hit earns up to 3.0: position 0 gives 3.0, position 4 gives 1.8, and position
    // 10 or later gives nothing.
    score += double(std::max(0, 10 - first)) * 3.0 / 10.0;
    // Each target character beyond the query's length costs 0.1 with no lower limit: 30 against 3
    // takes off 2.7.
    score += double(std::max(0, targetLength - queryLength)) * -0.1;
    // Short targets gain most: length 4 adds 25, length 50 adds 2. The max() keeps the divisor
    // from being zero.
    return 100.0 / double(std::max(targetLength, 1)) + score;
}

// Both texts must have passed isUnitText(), and the query must not be empty. The cursor never goes
// back: "ace" in "abcde" gives 0, 2, 4, while "ba" in "ab" fails because the cursor is already
// past the 'a' once 'b' is found.
std::optional<MatchResult> matchUnits(const QString &query, const QString &target, bool caseSensitive)
{
    const int targetLength = int(target.size());
    std::vector<int> positions;
    positions.reserve(size_t(query.size()));
    int cursor = 0;
    for (const QChar q : query) {
        const char16_t wanted = comparedUnit(q, caseSensitive);
        while (cursor < targetLength && comparedUnit(target[cursor], caseSensitive) != wanted)
            ++cursor;
        if (cursor >= targetLength)
            return std::nullopt;
        positions.push_back(cursor);
        ++cursor;
    }
    const double score = scoreOf(positions, targetLength, int(query.size()), [&](int p) {
        return QChar(comparedUnit(target[p], caseSensitive));
    });
    return MatchResult{score, std::move(positions), target};
}

// The greedy walk over folded code units; positions only when asked for.
bool walkFoldedUnits(QStringView query, QStringView target, std::vector<int> *positions)
{
    const qsizetype targetLength = target.size();
    const char16_t *t = target.utf16();
    qsizetype cursor = 0;
    for (const QChar q : query) {
        const char16_t wanted = q.unicode();
        while (cursor < targetLength && t[cursor] != wanted)
            ++cursor;
        if (cursor >= targetLength)
            return false;
        if (positions)
            positions->push_back(int(cursor));
        ++cursor;
    }
    return true;
}

// Positions count characters, not code units. A failed walk leaves those found so far in the
// vector, so they mean something only when this returns true.
bool walkCharacters(const MatchText &query, const MatchText &target, std::vector<int> *positions)
{
    int cursor = 0;
    const int targetLength = target.size();
    for (int q = 0; q < query.size(); ++q) {
        const QStringView wanted = query.at(q);
        while (cursor < targetLength && !MatchText::equal(target.at(cursor), wanted))
            ++cursor;
        if (cursor >= targetLength)
            return false;
        if (positions)
            positions->push_back(cursor);
        ++cursor;
    }
    return true;
}

} // namespace

FuzzyMatcher::Prepared FuzzyMatcher::prepare(const QString &text, bool isQuery)
{
    Prepared prepared;
    prepared.text = text;
    prepared.units = isUnitText(text);
    if (prepared.units) {
        // Unit by unit, as the unit walk compares them.
        prepared.folded = text;
        // data() detaches the shared string, so lower-casing here leaves prepared.text as given.
        QChar *data = prepared.folded.data();
        for (qsizetype i = 0; i < prepared.folded.size(); ++i)
            data[i] = QChar(comparedUnit(data[i], false));
        // A query made of plain units can still meet a target that is not; splitting it now saves
        // matchInto() from doing so for each such target.
        if (isQuery)
            prepared.characters = std::make_shared<const MatchText>(text.toLower());
    } else {
        prepared.folded = text.toLower();
        prepared.characters = std::make_shared<const MatchText>(prepared.folded);
    }
    return prepared;
}

bool FuzzyMatcher::matchInto(const Prepared &query, const Prepared &target, std::vector<int> &positions,
                             double &score)
{
    positions.clear();
    // Also guarantees scoreOf() at least one position.
    if (query.text.isEmpty())
        return false;
    if (query.units && target.units) {
        // The first walk only decides, so a miss writes no positions; a hit is walked again to
        // record them.
        if (!walkFoldedUnits(query.folded, target.folded, nullptr))
            return false;
        walkFoldedUnits(query.folded, target.folded, &positions);
        const QString &folded = target.folded;
        score = scoreOf(positions, int(folded.size()), int(query.folded.size()), [&](int p) { return folded[p]; });
        return true;
    }
    // These hold the texts split on the spot when a Prepared has no characters. They are declared
    // out here because the references below must stay valid until the score is computed.
    std::optional<MatchText> ownQuery;
    std::optional<MatchText> ownTarget;
    const MatchText &queryCharacters = query.characters ? *query.characters : ownQuery.emplace(query.text.toLower());
    const MatchText &targetCharacters =
        target.characters ? *target.characters : ownTarget.emplace(target.text.toLower());
    if (!walkCharacters(queryCharacters, targetCharacters, &positions))
        return false;
    score = calculateScore(positions, targetCharacters, queryCharacters.size());
    return true;
}

std::optional<MatchResult> FuzzyMatcher::match(const Prepared &query, const Prepared &target)
{
    std::vector<int> positions;
    double score = 0.0;
    if (!matchInto(query, target, positions, score))
        return std::nullopt;
    return MatchResult{score, std::move(positions), target.text};
}

std::optional<MatchResult> FuzzyMatcher::match(const QString &query, const QString &target, bool caseSensitive)
{
    if (query.isEmpty())
        return std::nullopt;
    if (isUnitText(query) && isUnitText(target))
        return matchUnits(query, target, caseSensitive);

    // The whole string is lower-cased before it is split, so positions index the characters of the
    // lower-cased text, while the result carries the target as given.
    const MatchText compareQuery(caseSensitive ? query : query.toLower());
    const MatchText compareTarget(caseSensitive ? target : target.toLower());

    // Greedy walk: each query character takes the first equal target
    // character after the previous one; no backtracking.
    std::vector<int> positions;
    positions.reserve(size_t(compareQuery.size()));
    int cursor = 0;
    const int targetLength = compareTarget.size();
    for (int q = 0; q < compareQuery.size(); ++q) {
        const QStringView wanted = compareQuery.at(q);
        while (cursor < targetLength && !MatchText::equal(compareTarget.at(cursor), wanted))
            ++cursor;
        if (cursor >= targetLength)
            return std::nullopt;
        positions.push_back(cursor);
        ++cursor;
    }
    const double score = calculateScore(positions, compareTarget, compareQuery.size());
    return MatchResult{score, std::move(positions), target};
}

double FuzzyMatcher::calculateScore(const std::vector<int> &positions, const MatchText &target, int queryLength)
{
    return scoreOf(positions, target.size(), queryLength, [&](int p) { return target.at(p); });
}
