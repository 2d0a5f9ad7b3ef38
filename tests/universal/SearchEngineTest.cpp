#include "universal/FuzzyMatcher.h"
#include "universal/SearchEngine.h"
#include "universal/SearchIndex.h"

#include <gtest/gtest.h>

namespace SearchEngineTest {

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

QStringList ids(const QList<SearchResult> &results)
{
    QStringList out;
    for (const SearchResult &r : results)
        out << r.id;
    return out;
}

TEST(SearchEngine, RanksByScoreAndKeepsListOrderOnTies)
{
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
    EXPECT_EQ(results[0].matchedRanges, QList<SearchResult::Range>({{0, 1}, {1, 1}, {2, 1}}));
    EXPECT_EQ(results[0].metadata.value("matchLocation").toString(), QStringLiteral("title"));
}

TEST(SearchEngine, TagMatchesAndTheirSubtitles)
{
    const QList<GTDTaskModel> tasks = {
        task("project", "Call Ann", "NEXT", {"phone", "errands"}, QStringLiteral("House"), QStringLiteral("Home")),
        task("area", "Call Bo", "TODO", {"errands"}, std::nullopt, QStringLiteral("Home")),
        task("none", "Call Cy", "TODO", {"errands"}),
    };
    const QList<SearchResult> results = SearchEngine::executeSearch(QStringLiteral("errand"), SearchScope::all, tasks);
    ASSERT_EQ(results.size(), 3);
    EXPECT_EQ(results[0].subtitle, QStringLiteral("House • errands"));
    EXPECT_EQ(results[1].subtitle, QStringLiteral("Home • errands"));
    EXPECT_EQ(results[2].subtitle, QStringLiteral("errands"));
    const SearchMetadata &meta = results[0].metadata;
    EXPECT_EQ(meta.value("matchLocation").toString(), QStringLiteral("tag:errands"));
    EXPECT_EQ(meta.value("state").toString(), QStringLiteral("NEXT"));
    EXPECT_EQ(meta.value("project").toString(), QStringLiteral("p-project"));
    EXPECT_EQ(meta.value("area").toString(), QStringLiteral("a-project"));
    EXPECT_EQ(meta.value("tags").toStringList(), QStringList({"phone", "errands"}));
    // A title match has the plain subtitle, never absent.
    const QList<SearchResult> byTitle = SearchEngine::executeSearch(QStringLiteral("call cy"), SearchScope::all, tasks);
    ASSERT_EQ(byTitle.size(), 1);
    EXPECT_EQ(byTitle[0].subtitle, QString());
}

TEST(SearchEngine, TiesGoToTheTitleThenToTheEarlierTag)
{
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
    EXPECT_EQ(all.counts.value(SearchScope::actions), 2);
    EXPECT_EQ(all.counts.value(SearchScope::projects), 0);
    for (SearchScope scope : {SearchScope::tasks, SearchScope::actions})
        EXPECT_EQ(ids(SearchEngine::run(query, scope, tasks).results), ids(all.results));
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
    odd.metadata.insert("state", 42);
    EXPECT_EQ(odd.metadata.value("state"), QVariant(42));
    EXPECT_EQ(odd.icon(), QStringLiteral("circle"));
    odd.metadata.insert("state", QStringLiteral("WAITING"));
    EXPECT_EQ(odd.icon(), QStringLiteral("clock"));
    EXPECT_FALSE(odd.metadata.contains("notes"));

    SearchResult checklist;
    checklist.type = SearchResultType::checklist;
    EXPECT_EQ(checklist.preview(), QStringLiteral("0 steps"));
    checklist.metadata.insert("steps", QVariantList{QVariantMap{}, QVariantMap{}, QVariantMap{}});
    EXPECT_EQ(checklist.preview(), QStringLiteral("3 steps"));
    SearchResult project;
    project.type = SearchResultType::project;
    project.metadata.insert("outcome", 42);
    EXPECT_EQ(project.preview(), QString());
    project.metadata.insert("outcome", QStringLiteral("Shipped"));
    EXPECT_EQ(project.preview(), QStringLiteral("Shipped"));
}

TEST(SearchEngine, TypingOverThePreparedListFindsWhatAFreshSearchFinds)
{
    const QList<GTDTaskModel> tasks = {
        task("1", "Café receipts", "NEXT", {"kontor"}),
        task("2", QStringLiteral("cafe\u0301 tab"), "TODO", {"errands"}),
        task("3", QStringLiteral("\u0130stanbul trip"), "TODO", {"travel"}),
        task("4", QStringLiteral("\u023Apple pie"), "TODO"),
        task("5", QStringLiteral("birthday present 🎁"), "TODO", {"family", "Café"}),
        task("6", "CALL THE CAFE", "NEXT", {"phone"}, QStringLiteral("House")),
        task("7", "Sweep", "TODO"),
    };
    const SearchIndex typing(tasks);
    for (const QString &typed : {QStringLiteral("cafe\u0301"), QStringLiteral("café r"), QStringLiteral("istan"),
                                 QStringLiteral("\u0130st"), QStringLiteral("\u2C65pp"), QStringLiteral("pr 🎁"),
                                 QStringLiteral("call"), QStringLiteral("cafe"), QStringLiteral("ca")}) {
        for (qsizetype length = 1; length <= typed.size(); ++length) {
            const QString query = typed.left(length);
            const QList<SearchResult> narrowed = SearchEngine::run(query, SearchScope::all, typing).results;
            const QList<SearchResult> fresh = SearchEngine::run(query, SearchScope::all, SearchIndex(tasks)).results;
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
    SearchEngine::run(QStringLiteral("ca"), SearchScope::all, index);
    const SearchIndex::Candidates extended = index.candidatesFor(QStringLiteral("car"));
    ASSERT_FALSE(extended.all);
    EXPECT_EQ(*extended.tasks, (std::vector<qsizetype>{0, 1, 2}));
    // Another query, or one whose added character may join the last one
    // (a combining mark), looks at every task.
    EXPECT_TRUE(index.candidatesFor(QStringLiteral("x")).all);
    EXPECT_TRUE(index.candidatesFor(QStringLiteral("ca\u0301")).all);
    EXPECT_EQ(ids(SearchEngine::run(QStringLiteral("car"), SearchScope::all, index).results), QStringList({"2"}));
}

TEST(SearchEngine, AListLongEnoughForSeveralThreadsRanksAsOneThreadWould)
{
    const QStringList titles = {"Call Ann", "Clean the car", "Café run", QStringLiteral("cafe\u0301 tab"), "Sweep",
                                "A car to the café", "Cancel gym"};
    QList<GTDTaskModel> tasks;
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
                if (match && (!best || match->score > best->score))
                    best = match;
            }
            if (best && best->score > 0.0)
                expected << qMakePair(best->score, t.id);
        }
        std::stable_sort(expected.begin(), expected.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        QStringList expectedIds;
        for (const auto &e : expected)
            expectedIds << e.second;
        EXPECT_EQ(ids(SearchEngine::searchTasks(query, tasks)), expectedIds) << query.toStdString();
    }
}

} // namespace SearchEngineTest
