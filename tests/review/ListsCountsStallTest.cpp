#include "data/ClientTimeLimitScope.h"
#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "home/AppState.h"
#include "platform/Defaults.h"
#include "review/ListsSidebarModel.h"
#include "review/ListsView.h"
#include "review/ListsViewModel.h"
#include "support/DaemonStall.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QLabel>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>

using namespace std::chrono_literals;

namespace lists_counts_stall {

namespace {

// Two next actions, one waiting task and one project with a next action.
const char kWork[] = "* PROJECT Launch site\n"
                     ":PROPERTIES:\n:ID: proj-launch\n:END:\n"
                     "** NEXT Write the landing copy\n"
                     "** NEXT Pick a host\n"
                     "** WAITING Quote from the printer\n";

QModelIndex rowOf(const ListsView &view, GTDListType type)
{
    const auto *model = qobject_cast<const ListsSidebarModel *>(
        view.findChild<QListView *>(QStringLiteral("listsSidebarList"))->model());
    return model->index(model->rowOf(type));
}

QString label(const ListsView &view, const char *name)
{
    return view.findChild<QLabel *>(QLatin1String(name))->text();
}

// Whether no load of the page's counts is under way.
bool settled(ListsView &view)
{
    return QTest::qWaitFor([&] { return !view.viewModel()->isLoading(); }, 120000);
}

// Asks for the counts again and waits until every load has ended.
bool reload(ListsView &view)
{
    const quint64 before = view.viewModel()->finishedLoads();
    view.viewModel()->loadCounts();
    return QTest::qWaitFor(
        [&] { return view.viewModel()->finishedLoads() > before && !view.viewModel()->isLoading(); }, 120000);
}

} // namespace

// The Lists page's counts while halvornd does not answer (stopped) and
// while it is gone (killed): a count known from an earlier load is not
// shown as today's figure; each says it could not be loaded, as one never
// known does, and the figures come back with the next load that gets an
// answer.
TEST(ListsCountsStall, CountsOfAStoppedOrGoneHalvorndAreNotShownAsKnown)
{
    for (const bool killed : {false, true}) {
        SCOPED_TRACE(killed ? "killed" : "stopped");
        TempHome home;
        Defaults::resetForTesting();
        ASSERT_TRUE(home.writeFile("Documents/GTD/Inbox.org", "* Buy milk\n"));
        ASSERT_TRUE(home.writeFile("Documents/GTD/Areas/work.org", kWork));
        auto daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        GTDCache::shared().clear();
        const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn};

        AppState state;
        ListsView view(std::nullopt, &state);
        view.resize(1000, 700);
        view.show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view.viewModel()->hasAllCounts(); }, 60000));
        ASSERT_TRUE(settled(view));
        ASSERT_EQ(rowOf(view, GTDListType::nextActions).data(ListsSidebarModel::CountRole), QVariant(qint64(2)));
        ASSERT_EQ(rowOf(view, GTDListType::projects).data(ListsSidebarModel::CountRole), QVariant(qint64(1)));
        ASSERT_FALSE(label(view, "listsTotal").isEmpty());

        std::unique_ptr<DaemonStall> stall;
        if (killed) {
            daemon.reset();
        } else {
            stall = std::make_unique<DaemonStall>(*daemon);
            stall->stop();
            // A short client limit only while halvornd is stopped.
            limit.set(1500ms);
        }
        GTDCache::shared().clear();
        ASSERT_TRUE(reload(view));
        limit.restore();
        for (GTDListType type : GTDLists::all()) {
            SCOPED_TRACE(GTDLists::targetKey(type).toStdString());
            const QModelIndex row = rowOf(view, type);
            EXPECT_FALSE(row.data(ListsSidebarModel::CountRole).isValid())
                << row.data(ListsSidebarModel::CountRole).toString().toStdString();
            EXPECT_TRUE(row.data(ListsSidebarModel::CountFailedRole).toBool());
        }
        EXPECT_EQ(label(view, "listsTotal"), QStringLiteral("–"));
        EXPECT_EQ(label(view, "listsDone"), QStringLiteral("–"));

        if (killed) {
            daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
            ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
        } else {
            stall->resume();
        }
        GTDCache::shared().clear();
        ASSERT_TRUE(reload(view));
        EXPECT_TRUE(view.viewModel()->hasAllCounts());
        EXPECT_EQ(rowOf(view, GTDListType::nextActions).data(ListsSidebarModel::CountRole), QVariant(qint64(2)));
        EXPECT_FALSE(rowOf(view, GTDListType::nextActions).data(ListsSidebarModel::CountFailedRole).toBool());
        EXPECT_NE(label(view, "listsTotal"), QStringLiteral("–"));
        GTDCache::shared().clear();
        Defaults::resetForTesting();
    }
}

} // namespace lists_counts_stall
