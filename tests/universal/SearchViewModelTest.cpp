#include "base/AppNotifications.h"
#include "platform/NotificationCenter.h"
#include "support/LogCapture.h"
#include "universal/SearchField.h"
#include "universal/SearchModeViewModel.h"
#include "universal/SearchResultsModel.h"
#include "universal/SearchView.h"

#include <QListView>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <deque>
#include <memory>

namespace SearchViewModelTest {

GTDTaskModel task(const QString &id, const QString &title, const QString &state = QStringLiteral("TODO"))
{
    GTDTaskModel t;
    t.id = id;
    t.title = title;
    t.state = state;
    return t;
}

// A view model over a fixed task list whose searches wait in a queue until
// the test runs them, in any order.
class Searches : public ::testing::Test
{
public:
    QObject store;
    QList<GTDTaskModel> tasks = {task("a", "Pay rent"), task("b", "Pack bags", "NEXT"), task("c", "Paint fence"),
                                 task("d", "Call the bank")};
    std::deque<std::function<void()>> jobs;
    SearchModeViewModel model;

    void SetUp() override
    {
        model.setTaskSource([this] { return tasks; });
        model.setBackgroundRunner([this](std::function<void()> job) { jobs.push_back(std::move(job)); });
        model.setStore(&store);
    }
    // Runs the waiting searches (newest first when asked) and lets them publish.
    void runSearches(bool newestFirst = false)
    {
        while (!jobs.empty()) {
            std::function<void()> job = newestFirst ? jobs.back() : jobs.front();
            newestFirst ? jobs.pop_back() : jobs.pop_front();
            job();
        }
        QCoreApplication::processEvents();
    }
    void type(const QString &query)
    {
        model.setQuery(query);
        runSearches();
    }
    QString selectedId() const { return model.selectedResult() ? model.selectedResult()->id : QString(); }
};

TEST_F(Searches, EmptyQueryClearsAtOnceButKeepsTheSelection)
{
    type(QStringLiteral("pa"));
    ASSERT_EQ(model.results().size(), 3);
    EXPECT_EQ(model.count(SearchScope::all), 3);
    EXPECT_EQ(model.count(SearchScope::actions), 1);
    const QString selected = selectedId();
    EXPECT_FALSE(selected.isEmpty());

    model.setQuery(QString());
    EXPECT_TRUE(jobs.empty());
    EXPECT_TRUE(model.results().isEmpty());
    EXPECT_TRUE(model.scopeCounts().isEmpty());
    EXPECT_EQ(selectedId(), selected);
}

TEST_F(Searches, NothingSearchesBeforeTheStoreIsSet)
{
    SearchModeViewModel fresh;
    fresh.setTaskSource([this] { return tasks; });
    fresh.setBackgroundRunner([this](std::function<void()> job) { jobs.push_back(std::move(job)); });
    fresh.setQuery(QStringLiteral("pa"));
    EXPECT_TRUE(jobs.empty());
    EXPECT_TRUE(fresh.results().isEmpty());
}

TEST_F(Searches, SelectionIsAlwaysAListedHit)
{
    type(QStringLiteral("pa"));
    EXPECT_EQ(selectedId(), model.results().first().id);
    // Typing on: the first hit of the new query is selected, not a hit of
    // the old one, so Return opens what the list shows first.
    model.selectNext();
    const QString chosen = selectedId();
    type(QStringLiteral("pack"));
    EXPECT_EQ(selectedId(), QStringLiteral("b"));
    EXPECT_NE(chosen, QString());
    // No hit at all: nothing is selected, so Return opens nothing.
    type(QStringLiteral("zzz"));
    EXPECT_TRUE(model.results().isEmpty());
    EXPECT_FALSE(model.selectedResult().has_value());
}

TEST_F(Searches, TheSameQueryOverNewDataKeepsTheChosenHit)
{
    type(QStringLiteral("pa"));
    model.selectNext();
    model.selectNext();
    const QString chosen = selectedId();
    ASSERT_EQ(chosen, model.results().at(2).id);
    // The data changed: another task ranks above, and every score moves.
    tasks.prepend(task("e", "Pa"));
    model.performSearch();
    runSearches();
    EXPECT_EQ(model.results().first().id, QStringLiteral("e"));
    EXPECT_EQ(selectedId(), chosen);
    // The kept hit is the one listed now (same score), so the keys go on.
    EXPECT_TRUE(model.results().contains(*model.selectedResult()));
    model.selectPrevious();
    EXPECT_EQ(selectedId(), model.results().at(2).id);
}

TEST_F(Searches, AnOlderSearchFinishingLastChangesNothing)
{
    model.setQuery(QStringLiteral("p"));
    model.setQuery(QStringLiteral("pai"));
    ASSERT_EQ(jobs.size(), 2u);
    runSearches(true);
    EXPECT_EQ(model.results().size(), 1);
    EXPECT_EQ(model.results().first().id, QStringLiteral("c"));
    EXPECT_EQ(model.publishedSearches(), 1u);
    // Nor does one that finishes after the query was emptied.
    model.setQuery(QStringLiteral("pa"));
    model.setQuery(QString());
    runSearches();
    EXPECT_TRUE(model.results().isEmpty());
}

TEST_F(Searches, NextAndPreviousStopAtTheEnds)
{
    model.selectNext();
    model.selectPrevious();
    EXPECT_FALSE(model.selectedResult().has_value());
    type(QStringLiteral("pa"));
    model.setSelectedResult(std::nullopt);
    model.selectPrevious();
    EXPECT_FALSE(model.selectedResult().has_value());
    model.selectNext();
    EXPECT_EQ(selectedId(), model.results().at(0).id);
    model.selectPrevious();
    EXPECT_EQ(selectedId(), model.results().at(0).id);
    model.selectNext();
    model.selectNext();
    model.selectNext();
    EXPECT_EQ(selectedId(), model.results().at(2).id);
}

TEST_F(Searches, OpenSelectedPostsTheTaskAndLogsItsTitle)
{
    QVariantMap posted;
    int posts = 0;
    QObject owner;
    NotificationCenter::instance().observe(AppNotifications::openTaskWithId, &owner, [&](const Notification &n) {
        posted = n.userInfo;
        ++posts;
    });
    model.openSelected();
    EXPECT_EQ(posts, 0);

    type(QStringLiteral("bank"));
    LogCapture log;
    model.openSelected();
    EXPECT_EQ(posts, 1);
    EXPECT_EQ(posted.value(QStringLiteral("taskId")).toString(), QStringLiteral("d"));
    EXPECT_TRUE(log.text().contains(QStringLiteral("Open: Call the bank\n")));
    // The search is left as it was.
    EXPECT_EQ(model.query(), QStringLiteral("bank"));
    EXPECT_EQ(selectedId(), QStringLiteral("d"));
}

// A search that runs, or publishes, after its view model is gone leaves the
// object's memory alone: the view model lives in storage of the test's own,
// whose bytes as the destructor left them are kept and compared after the
// search ran and its results were let through to the main thread.
TEST_F(Searches, ASearchOutlivingItsViewModelDoesNothing)
{
    struct Timing
    {
        const char *what;
        bool ranBeforeTheEnd; // the search ran while the view model lived; only its results come later
    };
    for (const Timing timing : {Timing{"the search runs after the end", false},
                                Timing{"the results arrive after the end", true}}) {
        SCOPED_TRACE(timing.what);
        alignas(SearchModeViewModel) std::byte storage[sizeof(SearchModeViewModel)];
        auto *gone = new (storage) SearchModeViewModel;
        gone->setTaskSource([this] { return tasks; });
        gone->setBackgroundRunner([this](std::function<void()> job) { jobs.push_back(std::move(job)); });
        gone->setStore(&store);
        gone->setQuery(QStringLiteral("pa"));
        ASSERT_EQ(jobs.size(), 1u);
        if (timing.ranBeforeTheEnd) {
            jobs.front()();
            jobs.pop_front();
            EXPECT_EQ(gone->startedSearches(), 1u);
        }
        gone->~SearchModeViewModel();
        std::byte left[sizeof storage];
        std::memcpy(left, storage, sizeof storage);
        runSearches();
        EXPECT_EQ(std::memcmp(left, storage, sizeof storage), 0) << "the search wrote into its destroyed view model";
    }
}

TEST_F(Searches, SearchesReplacedBeforeTheyRunAreSkipped)
{
    // Typed faster than the searches run: only the newest one matches.
    for (const QString &query : {QStringLiteral("p"), QStringLiteral("pa"), QStringLiteral("pai")})
        model.setQuery(query);
    runSearches();
    EXPECT_EQ(model.startedSearches(), 1u);
    EXPECT_EQ(model.publishedSearches(), 1u);
    ASSERT_EQ(model.results().size(), 1);
    EXPECT_EQ(model.results().first().id, QStringLiteral("c"));
    // A change of scope replaces the search of the query as well.
    model.setQuery(QStringLiteral("pa"));
    model.setSelectedScope(SearchScope::projects);
    runSearches();
    EXPECT_EQ(model.startedSearches(), 2u);
    EXPECT_TRUE(model.results().isEmpty());
    EXPECT_EQ(model.count(SearchScope::all), 0);
}

TEST_F(Searches, ALongListHandsOverAPageAndTheRowsGrowAsTheyAreReached)
{
    tasks.clear();
    for (int i = 0; i < 5000; ++i)
        tasks << task(QStringLiteral("t%1").arg(i), QStringLiteral("Pay bill %1").arg(i), i % 2 ? "NEXT" : "TODO");
    type(QStringLiteral("p"));
    ASSERT_EQ(model.results().size(), 5000);
    EXPECT_EQ(model.count(SearchScope::all), 5000);
    EXPECT_EQ(model.count(SearchScope::actions), 2500);
    EXPECT_EQ(model.results().builtCount(), SearchModeViewModel::firstPage);

    SearchResultsModel rows;
    rows.setResults(model.results());
    EXPECT_EQ(rows.rowCount(), SearchResultsModel::pageSize);
    EXPECT_TRUE(rows.canFetchMore({}));
    rows.fetchMore({});
    EXPECT_EQ(rows.rowCount(), 2 * SearchResultsModel::pageSize);
    EXPECT_EQ(model.results().builtCount(), 2 * SearchResultsModel::pageSize);
    // The keys walk past the rows shown; the view grows them to the selection.
    for (int step = 0; step < 2 * SearchResultsModel::pageSize + 5; ++step)
        model.selectNext();
    const qsizetype rank = model.results().indexOf(*model.selectedResult());
    EXPECT_EQ(rank, 2 * SearchResultsModel::pageSize + 5);
    EXPECT_EQ(rows.rowOf(selectedId()), -1);
    rows.showRows(int(rank) + 1);
    EXPECT_EQ(rows.rowOf(selectedId()), rank);
    EXPECT_EQ(rows.result(int(rank)).id, selectedId());
    rows.showRows(1 << 20);
    EXPECT_EQ(rows.rowCount(), 5000);
    EXPECT_FALSE(rows.canFetchMore({}));
}

TEST(SearchListView, ShowsAPageOfALongListAndMoreAsItScrollsToItsEnd)
{
    QList<GTDTaskModel> tasks;
    for (int i = 0; i < 3000; ++i)
        tasks << task(QStringLiteral("t%1").arg(i), QStringLiteral("Pay bill %1").arg(i));
    QObject store;
    SearchView view(&store);
    view.viewModel()->setTaskSource([&tasks] { return tasks; });
    view.resize(900, 600);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    SearchModeViewModel *model = view.viewModel();
    const quint64 published = model->publishedSearches();
    view.searchField()->setText(QStringLiteral("p"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->publishedSearches() > published; }, 30000));
    ASSERT_EQ(model->results().size(), 3000);
    QListView *list = view.resultList();
    EXPECT_EQ(list->model()->rowCount(), SearchResultsModel::pageSize);

    // Scrolled to its end, the list asks for the next page.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->verticalScrollBar()->maximum() > 0; }, 30000));
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() > SearchResultsModel::pageSize; }, 30000));
    EXPECT_LT(list->model()->rowCount(), 3000);
    // The keys move the selection past the rows: the rows follow it.
    for (int step = 0; step < 3 * SearchResultsModel::pageSize; ++step)
        model->selectNext();
    EXPECT_EQ(model->results().indexOf(*model->selectedResult()), 3 * SearchResultsModel::pageSize);
    EXPECT_GT(list->model()->rowCount(), 3 * SearchResultsModel::pageSize);
    EXPECT_EQ(list->model()->index(3 * SearchResultsModel::pageSize, 0).data().toString(),
              model->selectedResult()->title);
}

} // namespace SearchViewModelTest
