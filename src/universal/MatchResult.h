#pragma once

#include <QString>

#include <vector>

// A successful fuzzy match: its score (higher is better; zero or below for
// very long targets), one position per query character in query order
// (strictly increasing indexes into the compared target's characters), and
// the target exactly as the caller passed it.
struct MatchResult
{
    double score = 0.0;
    std::vector<int> positions;
    QString target;
};
