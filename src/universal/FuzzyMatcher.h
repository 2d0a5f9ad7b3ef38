#pragma once

#include "universal/MatchResult.h"
#include "universal/MatchText.h"

#include <QString>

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

private:
    static double calculateScore(const std::vector<int> &positions, const MatchText &target, int queryLength);
};
