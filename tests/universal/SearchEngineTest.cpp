/*
 * Checks task search from matching to ranked results, mostly by comparing the engine with a
 * simpler way of reaching the same answer. Small hand-made lists pin down ranking, ties,
 * subtitles, counts and looks. Larger generated lists are searched task by task with the matcher
 * and stably sorted, and the engine's narrowed, long-list and page-by-page searches must give the
 * same order. An index remembers the matches of an earlier query, so tests that share one depend
 * on the order of their searches, while a new index starts from every task. The last tests cover a
 * cancelled search and where the index is freed.
 */
#include "universal/FuzzyMatcher.h"
#include "universal/MatchText.h"
#include "universal/SearchEngine.h"
#include "universal/SearchIndex.h"

#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

namespace SearchEngineTest {

// The project and area ids are made from the task's own id, and only when a name is given: a task
// "7" in project "House" gets projectId "p-7", and without a project the id stays empty.
GTDTaskModel task(const QString &id, const QString &title, const QString &state = QStringLiteral("TODO"),
                  const QStringList &tags = {}, std::optional<QString> project = {}, std::optional<QString> area = {})
{
    GTDTaskModel t;
    t.id = id;
    t.title = title;
    t.state = state;
    t.tags = tags;
    t.projectName = project;
    t.areaName = area;
    t.projectId = project ? QStringLiteral("p-") + id : QString();
    t.areaId = area ? QStringLiteral("a-") + id : QString();
    return t;
}

// Keeps the order of the results, so comparing two id lists compares their ranking as well as
// their members.
QStringList ids(const QList<SearchResult> &results)
{
    QStringList out;
    for (const SearchResult &r : results)
        out << r.id;
    return out;
}

TEST(SearchEngine, RanksByScoreAndKeepsListOrderOnTies)
{
    // "Review" and "Reverse the car" both match at 0, 1 and 2, and the shorter title ranks higher.
    // In "Prepare the weekly review" the letters lie further in, which puts it last.
    const QList<GTDTaskModel> tasks = {
        task("1", "Buy milk"),
        task("2", "Prepare the weekly review"),
        task("3", "Review"),
        task("4", "Review"),
        task("5", "Reverse the car"),
    };
    const QList<SearchResult> results = SearchEngine::executeSearch(QStringLiteral("rev"), SearchScope::all, tasks);
    // The two equal "Review" titles keep their order; "Buy milk" has no r-e-v.
    EXPECT_EQ(ids(results), QStringList({"3", "4", "5", "2"}));
    for (qsizetype i = 1; i < results.size(); ++i)
        EXPECT_GE(results[i - 1].score, results[i].score);
    // Neighbouring matches are not joined: three matched characters give three ranges of length 1.
    EXPECT_EQ(results[0].matchedRanges, QList<SearchResult::Range>({{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(results[0].metadata.value("matchLocation").toString(), QStringLiteral("title"));
}

TEST(SearchEngine, TagMatchesAndTheirSubtitles)
{
    // No title here can match "errand", so all three tasks are found through the same tag with the
    // same score and stay in list order. That is why the results can be checked by index below.
    const QList<GTDTaskModel> tasks = {
        task("project", "Call Ann", "NEXT", {"phone", "errands"}, QStringLiteral("House"), QStringLiteral("Home")),
        task("area", "Call Bo", "TODO", {"errands"}, std::nullopt, QStringLiteral("Home")),
        task("none", "Call Cy", "TODO", {"errands"}),
    };
    const QList<SearchResult> results = SearchEngine::executeSearch(QStringLiteral("errand"), SearchScope::all, tasks);
    ASSERT_EQ(results.size(), 3);
    // The project name goes before the matched tag when there is one, then the area name, and with
    // neither the tag stands alone.
    EXPECT_EQ(results[0].subtitle, QStringLiteral("House • errands"));
    EXPECT_EQ(results[1].subtitle, QStringLiteral("Home • errands"));
    EXPECT_EQ(results[2].subtitle, QStringLiteral("errands"));
    const SearchMetadata &meta = results[0].metadata;
    EXPECT_EQ(meta.value("matchLocation").toString(), QStringLiteral("tag:errands"));
    EXPECT_EQ(meta.value("state").toString(), QStringLiteral("NEXT"));
    EXPECT_EQ(meta.value("project").toString(), QStringLiteral("p-project"));
    EXPECT_EQ(meta.value("area").toString(), QStringLiteral("a-project"));
    // The metadata carries all the tags of the task, not just the one that matched.
    EXPECT_EQ(meta.value("tags").toStringList(), QStringList({"phone", "errands"}));
    // A title match has the plain subtitle, never absent.
    const QList<SearchResult> byTitle = SearchEngine::executeSearch(QStringLiteral("call cy"), SearchScope::all, tasks);
    ASSERT_EQ(byTitle.size(), 1);
    EXPECT_EQ(byTitle[0].subtitle, QString());
}

TEST(SearchEngine, TiesGoToTheTitleThenToTheEarlierTag)
{
    // In "tie" the title and the tag are the same text, so they score the same. In "tags" both
    // tags match at 0 and 1 in three characters, another draw. In "better" the tag is "ab" in
    // full, while the title has two other characters before it.
    const QList<GTDTaskModel> tasks = {
        task("tie", "abc", "TODO", {"abc"}),
        task("tags", "zzz", "TODO", {"abq", "abz"}),
        task("better", "x-ab", "TODO", {"ab"}),
    };
    QHash<QString, QString> location;
    for (const SearchResult &r : SearchEngine::searchTasks(QStringLiteral("ab"), tasks))
        location.insert(r.id, r.metadata.value("matchLocation").toString());
    EXPECT_EQ(location.value("tie"), QStringLiteral("title"));
    EXPECT_EQ(location.value("tags"), QStringLiteral("tag:abq"));
    // A strictly better tag wins over the title.
    EXPECT_EQ(location.value("better"), QStringLiteral("tag:ab"));
}

TEST(SearchEngine, VeryLongTitlesAreListedOnlyThroughATag)
{
    // The title has 1101 characters. By the matcher's worked formula "x" earns 100 + 2 + 3 + 100 /
    // 1101, about 105.1, and loses 0.1 for each of the 1100 unmatched characters, which ends near
    // -4.9. Results at zero or below are dropped, so "long" is missing, while "tagged" is kept by
    // its nine-character tag.
    const QString longTitle = QStringLiteral("x") + QString(1100, u'y');
    const QList<GTDTaskModel> tasks = {task("long", longTitle), task("tagged", longTitle, "TODO", {"xylophone"})};
    EXPECT_EQ(ids(SearchEngine::searchTasks(QStringLiteral("x"), tasks)), QStringList({"tagged"}));
}

TEST(SearchEngine, ScopesAndCounts)
{
    const QList<GTDTaskModel> tasks = {task("1", "Plan trip", "NEXT"), task("2", "Plan party", "TODO"),
                                       task("3", "Plant tree", "NEXT"), task("4", "Wash car", "NEXT")};
    const QString query = QStringLiteral("pla");
    const SearchEngine::Outcome all = SearchEngine::run(query, SearchScope::all, tasks);
    EXPECT_EQ(all.results.size(), 3);
    EXPECT_EQ(all.counts.value(SearchScope::all), 3);
    EXPECT_EQ(all.counts.value(SearchScope::tasks), 3);
    // Of the three matches, tasks 1 and 3 are NEXT and count as actions. "Wash car" is NEXT too
    // but does not match, so it is not counted.
    EXPECT_EQ(all.counts.value(SearchScope::actions), 2);
    EXPECT_EQ(all.counts.value(SearchScope::projects), 0);
    for (SearchScope scope : {SearchScope::tasks, SearchScope::actions})
        EXPECT_EQ(ids(SearchEngine::run(query, scope, tasks).results), ids(all.results));
    // A list of tasks has nothing to offer these scopes, and the counts drop to zero for every
    // scope, not just for the one searched.
    for (SearchScope scope : {SearchScope::projects, SearchScope::areas, SearchScope::checklists, SearchScope::delegates}) {
        const SearchEngine::Outcome none = SearchEngine::run(query, scope, tasks);
        EXPECT_TRUE(none.results.isEmpty());
        for (SearchScope counted : SearchScopes::allCases())
            EXPECT_EQ(none.counts.value(counted, 0), 0);
    }
    EXPECT_TRUE(SearchEngine::run(QStringLiteral("qqq"), SearchScope::all, tasks).results.isEmpty());
}

TEST(SearchEngine, ResultLooksByKindAndState)
{
    // States are compared by exact case, so "next" gets the plain circle and not the icon of
    // "NEXT".
    const struct
    {
        SearchResultType type;
        const char *state;
        const char *icon;
    } cases[] = {
        {SearchResultType::task, "NEXT", "bolt.circle"},   {SearchResultType::task, "TODO", "circle"},
        {SearchResultType::task, "WAITING", "clock"},      {SearchResultType::task, "SOMEDAY", "cloud"},
        {SearchResultType::task, "next", "circle"},        {SearchResultType::project, "", "folder"},
        {SearchResultType::area, "", "square.stack.3d.up"}, {SearchResultType::checklist, "", "checklist"},
        {SearchResultType::delegate, "", "person"},        {SearchResultType::action, "", "bolt.fill"},
    };
    for (const auto &c : cases) {
        SearchResult result;
        result.type = c.type;
        result.metadata.insert("state", QLatin1String(c.state));
        EXPECT_EQ(result.icon(), QLatin1String(c.icon)) << c.icon << " " << c.state;
    }
    // A state that is not text counts as none; text replaces it again.
    SearchResult odd;
    // The type is left at its default, which takes its icon from the state as a task does. The
    // number is still stored and can be read back unchanged; it is only ignored when the icon is
    // chosen.
    odd.metadata.insert("state", 42);
    EXPECT_EQ(odd.metadata.value("state"), QVariant(42));
    EXPECT_EQ(odd.icon(), QStringLiteral("circle"));
    odd.metadata.insert("state", QStringLiteral("WAITING"));
    EXPECT_EQ(odd.icon(), QStringLiteral("clock"));
    EXPECT_FALSE(odd.metadata.contains("notes"));

    SearchResult checklist;
    checklist.type = SearchResultType::checklist;
    // Missing steps count as an empty list, so the preview is "0 steps" and not blank.
    EXPECT_EQ(checklist.preview(), QStringLiteral("0 steps"));
    // Only the number of entries matters here, so empty maps are enough.
    checklist.metadata.insert("steps", QVariantList{QVariantMap{}, QVariantMap{}, QVariantMap{}});
    EXPECT_EQ(checklist.preview(), QStringLiteral("3 steps"));
    SearchResult project;
    project.type = SearchResultType::project;
    // An outcome that is not text gives an empty preview instead of the number written out.
    project.metadata.insert("outcome", 42);
    EXPECT_EQ(project.preview(), QString());
    project.metadata.insert("outcome", QStringLiteral("Shipped"));
    EXPECT_EQ(project.preview(), QStringLiteral("Shipped"));
}

TEST(SearchEngine, TypingOverThePreparedListFindsWhatAFreshSearchFinds)
{
    // The titles mix spellings that are easy to treat differently in a prepared text: é as one
    // code point or as e with a combining mark, capitals such as U+0130 and U+023A whose
    // lower-case forms take a different length in some encodings, and an emoji made of two code
    // units.
    const QList<GTDTaskModel> tasks = {
        task("1", "Café receipts", "NEXT", {"kontor"}),
        task("2", QStringLiteral("cafe\u0301 tab"), "TODO", {"errands"}),
        task("3", QStringLiteral("\u0130stanbul trip"), "TODO", {"travel"}),
        task("4", QStringLiteral("\u023Apple pie"), "TODO"),
        task("5", QStringLiteral("birthday present 🎁"), "TODO", {"family", "Café"}),
        task("6", "CALL THE CAFE", "NEXT", {"phone"}, QStringLiteral("House")),
        task("7", "Sweep", "TODO"),
    };
    // One index serves all the typed queries, so each search may narrow from what an earlier one
    // left behind. The fresh index made for every comparison has nothing to narrow from.
    const SearchIndex typing(tasks);
    for (const QString &typed : {QStringLiteral("cafe\u0301"), QStringLiteral("café r"), QStringLiteral("istan"),
                                 QStringLiteral("\u0130st"), QStringLiteral("\u2C65pp"), QStringLiteral("pr 🎁"),
                                 QStringLiteral("call"), QStringLiteral("cafe"), QStringLiteral("ca")}) {
        // The prefixes are cut by code unit, as left() does, so some end in the middle of a
        // character: "pr 🎁" passes through a query ending in half an emoji, and the decomposed
        // "café" is searched as plain "cafe" first.
        for (qsizetype length = 1; length <= typed.size(); ++length) {
            const QString query = typed.left(length);
            const QList<SearchResult> narrowed = SearchEngine::run(query, SearchScope::all, typing).results;
            const QList<SearchResult> fresh = SearchEngine::run(query, SearchScope::all, SearchIndex(tasks)).results;
            // Has to stop the test on a difference, since the loop below reads both lists by the
            // same index.
            ASSERT_EQ(ids(narrowed), ids(fresh)) << query.toStdString();
            for (qsizetype i = 0; i < fresh.size(); ++i) {
                EXPECT_EQ(narrowed[i].score, fresh[i].score) << query.toStdString();
                EXPECT_EQ(narrowed[i].matchedRanges, fresh[i].matchedRanges) << query.toStdString();
                EXPECT_EQ(narrowed[i].subtitle, fresh[i].subtitle) << query.toStdString();
            }
        }
    }
}

TEST(SearchEngine, AQueryThatExtendsAnEarlierOneLooksOnlyAtItsMatches)
{
    const QList<GTDTaskModel> tasks = {task("1", "Call Ann"), task("2", "Clean car"), task("3", "Sweep", "TODO", {"cafe"}),
                                       task("4", "Buy milk")};
    const SearchIndex index(tasks);
    EXPECT_TRUE(index.candidatesFor(QStringLiteral("ca")).all);
    // Run for its side effect: it leaves the matches of "ca" in the index, which the next query
    // can start from.
    SearchEngine::run(QStringLiteral("ca"), SearchScope::all, index);
    const SearchIndex::Candidates extended = index.candidatesFor(QStringLiteral("car"));
    ASSERT_FALSE(extended.all);
    // These are positions in the task list, not ids. Task 3 is kept through its tag "cafe", and
    // "Buy milk" is left out. They are candidates only: the search for "car" at the end still has
    // to drop positions 0 and 2.
    EXPECT_EQ(*extended.tasks, (std::vector<qsizetype>{0, 1, 2}));
    // Another query, or one whose added character may join the last one
    // (a combining mark), looks at every task.
    EXPECT_TRUE(index.candidatesFor(QStringLiteral("x")).all);
    // The mark turns the last character into "á", which plain "a" does not match. A task holding
    // "cá" could therefore be missing from the matches of "ca", and narrowing would lose it.
    EXPECT_TRUE(index.candidatesFor(QStringLiteral("ca\u0301")).all);
    EXPECT_EQ(ids(SearchEngine::run(QStringLiteral("car"), SearchScope::all, index).results), QStringList({"2"}));
}

TEST(SearchEngine, AListLongEnoughForSeveralThreadsRanksAsOneThreadWould)
{
    const QStringList titles = {"Call Ann", "Clean the car", "Café run", QStringLiteral("cafe\u0301 tab"), "Sweep",
                                "A car to the café", "Cancel gym"};
    QList<GTDTaskModel> tasks;
    // Seven titles and thirteen numbers give 91 different texts over 20000 tasks, so ties are
    // plentiful and any mix-up in joining partial lists would show in the order. Two tasks in
    // three also carry the tag "car".
    for (int i = 0; i < 20000; ++i)
        tasks << task(QString::number(i), titles[i % titles.size()] + QStringLiteral(" %1").arg(i % 13), "TODO",
                      i % 3 ? QStringList{QStringLiteral("car")} : QStringList{});
    for (const QString &query : {QStringLiteral("ca"), QStringLiteral("car"), QStringLiteral("caf\u00e9")}) {
        // Each task on its own, in list order, then a stable sort by score.
        QList<QPair<double, QString>> expected;
        for (const GTDTaskModel &t : tasks) {
            std::optional<MatchResult> best = FuzzyMatcher::match(query, t.title);
            for (const QString &tag : t.tags) {
                const std::optional<MatchResult> match = FuzzyMatcher::match(query, tag);
                // Strictly greater, so a draw keeps the title, or else the earlier tag, as the
                // engine does.
                if (match && (!best || match->score > best->score))
                    best = match;
            }
            if (best && best->score > 0.0)
                expected << qMakePair(best->score, t.id);
        }
        // The sort has to be stable: equal scores must stay in list order for the ids to be
        // comparable.
        std::stable_sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        QStringList expectedIds;
        for (const auto &e : expected)
            expectedIds << e.second;
        EXPECT_EQ(ids(SearchEngine::searchTasks(query, tasks)), expectedIds) << query.toStdString();
    }
}

// A generated list where most tasks match a short query: titles in English
// and Danish (some with combining marks and emoji), equal titles for ties,
// two or three tags, a few very long titles, states with next actions.
QList<GTDTaskModel> generatedTasks(int count)
{
    const QStringList verbs = {"Call", "Email", "Review", "Køb", "Plan", "Ring til", "Fix", "Read"};
    const QStringList objects = {"the weekly report", "Søren about the budget", QStringLiteral("cafe\u0301 receipts"),
                                 "car insurance", QStringLiteral("birthday present 🎁"), "æbler og pærer", "garden"};
    const QStringList tags = {"work", "home", "errands", "phone", "kontor", "indkøb", "café", "waiting"};
    const QStringList states = {"TODO", "NEXT", "WAITING", "NEXT", "SOMEDAY"};
    QList<GTDTaskModel> tasks;
    // Everything follows from i, so each run builds the same list. For i = 7 the title is "Read",
    // the decomposed "café receipts", " 7" and then 1100 times "y", with state WAITING and the one
    // tag "home".
    for (int i = 0; i < count; ++i) {
        QString title = verbs[i % verbs.size()] + QLatin1Char(' ') + objects[(i / 3) % objects.size()];
        // Every fifth task goes without a number, which makes equal titles: tasks 0 and 840 are
        // both "Call the weekly report".
        if (i % 5 != 0)
            title += QStringLiteral(" %1").arg(i % 97);
        if (i % 1000 == 7)
            title += QString(1100, u'y');
        // One task in four gets three tags and the others get one. For i = 4 they are "kontor",
        // "indkøb" and "café".
        const QStringList taskTags = i % 4 == 0 ? QStringList{tags[i % tags.size()], tags[(i * 3 + 1) % tags.size()],
                                                              tags[(i * 5 + 2) % tags.size()]}
                                                : QStringList{tags[(i * 7) % tags.size()]};
        // Project and area follow different steps, so all four cases occur: task 6 has both, task
        // 3 only a project, task 2 only an area and task 1 neither.
        tasks << task(QStringLiteral("t%1").arg(i), title, states[i % states.size()], taskTags,
                      i % 3 == 0 ? std::optional<QString>(QStringLiteral("Project %1").arg(i % 11)) : std::nullopt,
                      i % 2 == 0 ? std::optional<QString>(QStringLiteral("Area %1").arg(i % 5)) : std::nullopt);
    }
    return tasks;
}

// What the plain search lists, worked out task by task with the matcher:
// id, score, match location, subtitle and ranges, ranked by a stable sort.
struct Expected
{
    double score;
    QString id;
    QString location;
    QString subtitle;
    QList<SearchResult::Range> ranges;
};
// Uses no index, narrowing or paging, so it can serve as the reference for the searches that do.
// Its rules for ties, dropped scores and subtitles must be kept in step with the engine's.
QList<Expected> plainSearch(const QString &query, const QList<GTDTaskModel> &tasks)
{
    QList<Expected> expected;
    for (const GTDTaskModel &t : tasks) {
        const std::optional<MatchResult> title = FuzzyMatcher::match(query, t.title);
        std::optional<MatchResult> tag;
        QString tagText;
        for (const QString &candidate : t.tags) {
            std::optional<MatchResult> match = FuzzyMatcher::match(query, candidate);
            if (match && (!tag || match->score > tag->score)) {
                tag = match;
                tagText = candidate;
            }
        }
        // A tag has to beat the title outright; on equal scores the match is reported as one in
        // the title.
        const bool useTag = tag && (!title || tag->score > title->score);
        const std::optional<MatchResult> &chosen = useTag ? tag : title;
        if (!chosen || chosen->score <= 0.0)
            continue;
        // The project name is preferred, the area name is used when there is no project, and
        // otherwise the subtitle starts empty.
        QString subtitle = t.projectName ? *t.projectName : t.areaName ? *t.areaName : QString();
        if (useTag)
            subtitle = subtitle.isEmpty() ? tagText : subtitle + QStringLiteral(" • ") + tagText;
        QList<SearchResult::Range> ranges;
        // Positions count whole characters, so the length must too. After a tag match the
        // positions refer to the tag, and those past the end of the title are left out: positions
        // 0 and 5 with a title of four characters leave only the range at 0.
        const int titleLength = MatchText::characterCount(t.title);
        for (const int p : chosen->positions) {
            if (p < titleLength)
                ranges.append({p, 1});
        }
        expected << Expected{chosen->score, t.id, useTag ? QStringLiteral("tag:") + tagText : QStringLiteral("title"),
                             subtitle, ranges};
    }
    std::stable_sort(expected.begin(), expected.end(), [](const Expected &a, const Expected &b) { return a.score > b.score; });
    return expected;
}

TEST(SearchEngine, TheRankedHitsListWhatThePlainSearchListsReadInAnyOrder)
{
    const QList<GTDTaskModel> tasks = generatedTasks(12000);
    // Shared because the hits keep the index alive and build their later results from it on
    // demand.
    const auto index = std::make_shared<const SearchIndex>(tasks);
    // Typed on, so the later queries narrow from the earlier ones.
    for (const QString &query : {QStringLiteral("r"), QStringLiteral("re"), QStringLiteral("rep"),
                                 QStringLiteral("c"), QStringLiteral("caf"), QStringLiteral("cafe\u0301"),
                                 QStringLiteral("ø"), QStringLiteral("køb æ"), QStringLiteral("🎁"),
                                 QStringLiteral("y"), QStringLiteral("kontor"), QStringLiteral("qqq"),
                                 QStringLiteral("9"), QStringLiteral("l 7"), QStringLiteral("KØB"),
                                 QStringLiteral("'"), QStringLiteral("in")}) {
        SCOPED_TRACE(query.toStdString());
        const QList<Expected> expected = plainSearch(query, tasks);
        // The last argument is the size of the first page, the number of results built at once.
        const SearchEngine::Ranked ranked = SearchEngine::rank(query, SearchScope::all, index, 50);
        ASSERT_FALSE(ranked.cancelled);
        ASSERT_EQ(ranked.hits.size(), expected.size());
        // Only the first page is made before the hits are handed over.
        EXPECT_EQ(ranked.hits.builtCount(), std::min<qsizetype>(50, expected.size()));
        // A rank far down is found before anything past the page is read.
        if (expected.size() > 3000) {
            // Must come before the loop below, which reads the ranks in order and would already
            // have built everything up to this one.
            EXPECT_EQ(ranked.hits.indexOfId(expected[2999].id), 2999);
            EXPECT_EQ(ranked.hits.at(2999).id, expected[2999].id);
        }
        for (qsizetype rank = 0; rank < expected.size(); ++rank) {
            const SearchResult &result = ranked.hits.at(rank);
            const Expected &e = expected[rank];
            ASSERT_EQ(result.id, e.id) << rank;
            EXPECT_EQ(result.score, e.score) << rank;
            EXPECT_EQ(result.subtitle, e.subtitle) << rank;
            EXPECT_EQ(result.metadata.value("matchLocation").toString(), e.location) << rank;
            EXPECT_EQ(result.matchedRanges, e.ranges) << rank;
        }
        // The counts are those of the whole list of results.
        const QList<SearchResult> all = ranked.hits.toList();
        // Three ways to the same counts: those made while ranking, those worked out from the
        // complete list, and those of a plain run.
        EXPECT_EQ(ranked.counts, SearchEngine::calculateCounts(all));
        EXPECT_EQ(SearchEngine::run(query, SearchScope::all, *index).counts, ranked.counts);
    }
}

TEST(SearchEngine, RankedHitsFindAResultByIdAndScoreWhereverItRanks)
{
    const QList<GTDTaskModel> tasks = generatedTasks(6000);
    const auto index = std::make_shared<const SearchIndex>(tasks);
    const QList<SearchResult> full = SearchEngine::run(QStringLiteral("e"), SearchScope::all, *index).results;
    // Makes sure that the fixed ranks below, up to 700, exist in the list.
    ASSERT_GT(full.size(), 2000);
    // The first and last places of the first page, the first place after it, one far down and the
    // very last.
    for (const qsizetype rank : {qsizetype(0), qsizetype(49), qsizetype(50), qsizetype(700), full.size() - 1}) {
        // Fresh hits each time, so the rank lies past what is sorted.
        const SearchHits hits = SearchEngine::rank(QStringLiteral("e"), SearchScope::all, index, 50).hits;
        EXPECT_EQ(hits.indexOf(full[rank]), rank);
        EXPECT_TRUE(hits.contains(full[rank]));
        // The same id with another score is not the same result, so indexOf must not find it,
        // though indexOfId looks at the id alone.
        SearchResult otherScore = full[rank];
        otherScore.score += 1.0;
        EXPECT_EQ(hits.indexOf(otherScore), -1);
    }
    // With a first page of 0 nothing is built beforehand, so the loop below has to make each
    // result as it reads it.
    const SearchHits hits = SearchEngine::rank(QStringLiteral("e"), SearchScope::all, index, 0).hits;
    EXPECT_EQ(hits.indexOfId(QStringLiteral("no such task")), -1);
    qsizetype read = 0;
    for (const SearchResult &result : hits)
        EXPECT_EQ(result.id, full[read++].id);
    // Without this check, an iteration that ended too early would go unnoticed.
    EXPECT_EQ(read, full.size());
}

TEST(SearchEngine, ASearchCalledOffKeepsNothingALongerQueryCouldNarrowTo)
{
    const QList<GTDTaskModel> tasks = generatedTasks(20000);
    const auto index = std::make_shared<const SearchIndex>(tasks);
    // Atomic, so that the count holds even if several matching threads ask at the same time. The
    // first two questions are answered with false and every later one with true.
    std::atomic<int> asked = 0;
    // Called off once a few stretches have been matched.
    const SearchEngine::Ranked off =
        SearchEngine::rank(QStringLiteral("ca"), SearchScope::all, index, 50, [&asked] { return ++asked > 2; });
    EXPECT_TRUE(off.cancelled);
    EXPECT_TRUE(off.hits.isEmpty());
    // The stretches already matched are only part of the answer for "ca". Had they been
    // remembered, "car" would be looked for among them alone and would miss tasks from the rest of
    // the list.
    EXPECT_TRUE(index->candidatesFor(QStringLiteral("car")).all);
    const QList<SearchResult> narrowed = SearchEngine::rank(QStringLiteral("car"), SearchScope::all, index, 0).hits.toList();
    // The same index, used again after the cancelled search, must give what an untouched one
    // gives.
    EXPECT_EQ(ids(narrowed), ids(SearchEngine::run(QStringLiteral("car"), SearchScope::all, SearchIndex(tasks)).results));
    // A search never called off is not cut short.
    EXPECT_FALSE(SearchEngine::rank(QStringLiteral("ca"), SearchScope::all, index, 0, [] { return false; }).cancelled);
}

TEST(SearchEngine, HitsLetGoOnTheMainThreadFreeTheirLastIndexInTheBackground)
{
    QThread *freedOn = nullptr;
    std::atomic<bool> freed = false;
    // The custom deleter records the thread on which the last reference is dropped, then frees the
    // index itself as the default one would.
    auto index = std::shared_ptr<const SearchIndex>(new SearchIndex(generatedTasks(2000)), [&](const SearchIndex *gone) {
        freedOn = QThread::currentThread();
        delete gone;
        // Set last: once the test sees this flag, the thread noted above has been written and can
        // be read without a race.
        freed = true;
    });
    SearchHits hits = SearchEngine::rank(QStringLiteral("e"), SearchScope::all, index, 10).hits;
    ASSERT_FALSE(hits.isEmpty());
    // The list was replaced: the hits hold the only reference left.
    index.reset();
    // Shows that the hits really keep the index alive; otherwise the thread seen later would say
    // nothing about letting go of them.
    EXPECT_FALSE(freed);
    // Drops the last reference from this thread, yet the deleter is expected to run on another
    // one.
    hits = SearchHits();
    // The index is freed some time after the assignment, so the test waits up to 30 seconds, and
    // stops here if that fails because freedOn would still be null.
    ASSERT_TRUE(QTest::qWaitFor([&] { return freed.load(); }, 30000));
    EXPECT_NE(freedOn, QThread::currentThread());
}

} // namespace SearchEngineTest
