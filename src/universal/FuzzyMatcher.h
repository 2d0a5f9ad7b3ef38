#pragma once

#include "universal/MatchResult.h"
#include "universal/MatchText.h"

#include <QString>

#include <memory>
#include <optional>

// Decides whether a query is a subsequence of a target and scores the match.
// Pure and stateless: safe to call from any thread at once.
class FuzzyMatcher
{
public:
    // Nothing for an empty query or when some query character cannot be
    // placed after the previous one. Unless caseSensitive, both texts are
    // lower-cased (Unicode default mapping) before comparing.
    static std::optional<MatchResult> match(const QString &query, const QString &target, bool caseSensitive = false);

    // A text prepared once for many case-ignoring matches: lower-cased, and
    // split into characters unless each code unit is one.
    struct Prepared
    {
        QString text;   // as given
        QString folded; // lower-cased
        bool units = false; // every code unit of `text` is a character of its own
        std::shared_ptr<const MatchText> characters; // of `folded`, when not `units`
    };
    // A query is split into characters in any case (it is matched many times).
    static Prepared prepare(const QString &text, bool isQuery = false);
    // The same result as match(query.text, target.text) with case ignored.
    static std::optional<MatchResult> match(const Prepared &query, const Prepared &target);
    // The same match without building its result: true when it matches,
    // with its score and positions (the vector's room is reused).
    static bool matchInto(const Prepared &query, const Prepared &target, std::vector<int> &positions, double &score);

private:
    static double calculateScore(const std::vector<int> &positions, const MatchText &target, int queryLength);
};
