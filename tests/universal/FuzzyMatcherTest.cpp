#include "universal/FuzzyMatcher.h"

#include <gtest/gtest.h>

#include <vector>

namespace FuzzyMatcherTest {

struct Scored
{
    const char *query;
    const char *target;
    bool caseSensitive;
    std::vector<int> positions;
    double score;
};

QString text(const char *utf8) { return QString::fromUtf8(utf8); }

// The worked values: positions and the score to the last bit.
TEST(FuzzyMatcher, GivesTheWorkedScoresExactly)
{
    const Scored cases[] = {
        {"a", "a", false, {0}, 205.0},
        {"tsk", "Task list", false, {0, 2, 3}, 116.01111111111112},
        {"rev", "Weekly review", false, {7, 8, 9}, 110.5923076923077},
        {"wr", "Weekly review", false, {0, 7}, 113.5923076923077},
        {"WR", "WeeklyReview", true, {0, 6}, 113.83333333333333},
        {"ab", "aab", false, {0, 2}, 138.23333333333335},
    };
    for (const Scored &c : cases) {
        SCOPED_TRACE(std::string(c.query) + " / " + c.target);
        const auto match = FuzzyMatcher::match(text(c.query), text(c.target), c.caseSensitive);
        ASSERT_TRUE(match.has_value());
        EXPECT_EQ(match->positions, c.positions);
        EXPECT_EQ(match->score, c.score);
        EXPECT_EQ(match->target, text(c.target));
    }
}

TEST(FuzzyMatcher, DeclinesWhatIsNoSubsequence)
{
    const struct
    {
        const char *query;
        const char *target;
        bool caseSensitive;
    } cases[] = {
        {"", "", false},        {"", "anything", false}, {"a", "", false},
        {"ba", "ab", false},    {"abcd", "abc", false},  {"ABC", "abc", true},
        {"é", "e", false},      {"e", "é", false},
    };
    for (const auto &c : cases)
        EXPECT_FALSE(FuzzyMatcher::match(text(c.query), text(c.target), c.caseSensitive).has_value())
            << c.query << " / " << c.target;
    EXPECT_TRUE(FuzzyMatcher::match(QStringLiteral("ABC"), QStringLiteral("abc"), false).has_value());
    // A query of spaces is matched like any other text.
    EXPECT_TRUE(FuzzyMatcher::match(QStringLiteral(" "), QStringLiteral("a b"), false).has_value());
}

// Score of a one-character query at the position given, to compare bonuses
// that differ only in what precedes the match.
double scoreOf(const QString &query, const QString &target, bool caseSensitive = false)
{
    const auto match = FuzzyMatcher::match(query, target, caseSensitive);
    EXPECT_TRUE(match.has_value()) << query.toStdString() << " / " << target.toStdString();
    return match ? match->score : 0.0;
}

TEST(FuzzyMatcher, WordBoundariesArePunctuationAndSpaceButNotSymbols)
{
    // "t" at position 3 of a 7-character target; only the character before
    // it differs, so a boundary shows as exactly 2.0 more.
    const double plain = scoreOf(QStringLiteral("t"), QStringLiteral("myxtask"));
    for (const char *boundary : {"my-task", "my.task", "my task", "my_task", "my(task", "my\ttask", "my«task"})
        EXPECT_EQ(scoreOf(QStringLiteral("t"), text(boundary)), plain + 2.0) << boundary;
    for (const char *symbol : {"my+task", "my$task", "my|task"})
        EXPECT_EQ(scoreOf(QStringLiteral("t"), text(symbol)), plain) << symbol;
    const auto match = FuzzyMatcher::match(QStringLiteral("t"), QStringLiteral("my-task"));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->positions, std::vector<int>{3});
}

TEST(FuzzyMatcher, FirstCharacterEarnsBoundaryAndFullEarlyStart)
{
    // 100 + 2 (boundary) + 3 (early start) - 0.1 * 2 + 100 / 3
    const auto match = FuzzyMatcher::match(QStringLiteral("x"), QStringLiteral("xyz"));
    ASSERT_TRUE(match);
    EXPECT_EQ(match->score, 100.0 / 3.0 + (100.0 + 2.0 + 3.0 + 2.0 * -0.1));
}

TEST(FuzzyMatcher, CountsWholeCharactersNotCodeUnits)
{
    // An emoji (two code units) and a letter with a combining mark (two
    // scalars) are one character each: "b" stands at position 1 in each.
    for (const char *target : {"😀b", "e\u0301b", "👩‍💻b"}) {
        const auto match = FuzzyMatcher::match(QStringLiteral("b"), text(target));
        ASSERT_TRUE(match) << target;
        EXPECT_EQ(match->positions, std::vector<int>{1}) << target;
        EXPECT_EQ(match->score, 100.0 / 2.0 + (100.0 + 2.7 + 1.0 * -0.1)) << target;
    }
    // Canonically equivalent spellings match each other.
    const auto composed = FuzzyMatcher::match(text("é"), text("cafe\u0301"));
    ASSERT_TRUE(composed);
    EXPECT_EQ(composed->positions, std::vector<int>{3});
    EXPECT_TRUE(FuzzyMatcher::match(text("e\u0301"), text("café")).has_value());
    // Case is folded by the Unicode mapping, not only for ASCII.
    EXPECT_TRUE(FuzzyMatcher::match(text("SØREN"), text("Ring til søren")).has_value());
    EXPECT_TRUE(FuzzyMatcher::match(text("ΣΟΦ"), text("σοφία")).has_value());
}

TEST(FuzzyMatcher, CamelCaseBonusFollowsUnicodeCaseProperties)
{
    // With case respected, an upper-case letter after a lower-case one earns
    // 1.5 more than the same letter after an upper-case one.
    const struct
    {
        const char *lowerBefore;
        const char *upperBefore;
        const char *query;
    } cases[] = {
        {"aB", "AB", "B"},
        {"øÅ", "ØÅ", "Å"},
        // Circled letters are Uppercase by property though not letters (Lu).
        {"aⒶ", "AⒶ", "Ⓐ"},
        // A letter with a combining mark: upper-casing leaves it, lower-casing changes it.
        {"aE\u0301", "AE\u0301", "E\u0301"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(scoreOf(text(c.query), text(c.lowerBefore), true), scoreOf(text(c.query), text(c.upperBefore), true) + 1.5)
            << c.lowerBefore;
    }
    // Ignoring case, the compared text is lower-cased and earns no bonus.
    EXPECT_EQ(scoreOf(QStringLiteral("b"), QStringLiteral("aB")), scoreOf(QStringLiteral("b"), QStringLiteral("ab")));
}

TEST(FuzzyMatcher, LongTargetsScoreZeroOrBelowButStillMatch)
{
    const auto match = FuzzyMatcher::match(QStringLiteral("x"), QStringLiteral("x") + QString(1099, u'y'));
    ASSERT_TRUE(match);
    EXPECT_LT(match->score, 0.0);
}

TEST(FuzzyMatcher, APreparedTextMatchesAsThePlainText)
{
    const QStringList targets = {"Café receipts", QStringLiteral("cafe\u0301 tab"), QStringLiteral("\u0130stanbul"),
                                 QStringLiteral("\u023Apple"), "present 🎁 box", "CamelCase Words", "a\r\nb", ""};
    const QStringList queries = {"c", "caf", QStringLiteral("cafe\u0301"), "café", "ist", QStringLiteral("\u0130"),
                                 QStringLiteral("\u2C65"), "🎁", "cw", "ab", QStringLiteral("a\r\nb"), ""};
    for (const QString &target : targets) {
        const FuzzyMatcher::Prepared preparedTarget = FuzzyMatcher::prepare(target);
        for (const QString &query : queries) {
            const FuzzyMatcher::Prepared preparedQuery = FuzzyMatcher::prepare(query);
            const std::optional<MatchResult> plain = FuzzyMatcher::match(query, target);
            const std::optional<MatchResult> prepared = FuzzyMatcher::match(preparedQuery, preparedTarget);
            const std::string what = query.toStdString() + " in " + target.toStdString();
            ASSERT_EQ(prepared.has_value(), plain.has_value()) << what;
            if (plain) {
                EXPECT_EQ(prepared->score, plain->score) << what;
                EXPECT_EQ(prepared->positions, plain->positions) << what;
                EXPECT_EQ(prepared->target, plain->target) << what;
            }
        }
    }
}

} // namespace FuzzyMatcherTest
