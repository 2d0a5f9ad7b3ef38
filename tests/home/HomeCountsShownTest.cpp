#include "base/L.h"
#include "home/AppState.h"
#include "home/HomeContentView.h"
#include "home/HomeInboxSectionView.h"
#include "home/HomeInboxSource.h"
#include "home/HomeSnapshot.h"
#include "home/HomeViewModel.h"
#include "kit/PageHeader.h"
#include "platform/Defaults.h"
#include "support/QtPrinters.h"

#include <QLabel>
#include <gtest/gtest.h>

namespace HomeCountsShownTest {

// The home page's inbox title: before the first load has counted the
// inboxes it names them only (no count, no Inbox Zero); then it gives the
// count, or Inbox Zero when every inbox is empty.
TEST(HomeInboxTitle, TellsNoCountBeforeTheInboxesAreCounted)
{
    Defaults::resetForTesting();
    HomeViewModel model;
    auto title = [&model] {
        HomeInboxSectionView view(&model, {});
        return view.findChild<QLabel *>(QStringLiteral("inboxTitle"))->text();
    };
    ASSERT_FALSE(model.hasLoaded());
    EXPECT_EQ(title(), L::text(QStringLiteral("nav.inbox")));

    struct Case
    {
        qint64 inbox;
        QString shown;
    };
    for (const Case &c : {Case{3, L::format(QStringLiteral("home.inboxCount"), {qint64(3)})},
                          Case{0, L::text(QStringLiteral("home.inboxZeroCelebration"))}}) {
        SCOPED_TRACE(c.inbox);
        HomeSnapshot snapshot;
        snapshot.sources = {HomeInboxSource::gtdInbox()};
        snapshot.gtdInboxCount = c.inbox;
        model.publish(model.beginLoad(), snapshot);
        ASSERT_TRUE(model.hasLoaded());
        EXPECT_EQ(title(), c.shown);
    }
    Defaults::resetForTesting();
}

// The page's header and its sections' count badges: before the first load
// the header says nothing of the inboxes (no "all clear") and no section
// shows a count; once loaded both show what the load counted.
TEST(HomeCountsShown, TheHeaderAndTheSectionsCountNothingBeforeTheFirstLoad)
{
    Defaults::resetForTesting();
    AppState state;
    HomeContentView page(&state, {});
    HomeViewModel *model = page.viewModel();
    auto badges = [&page] { return page.findChildren<QWidget *>(QStringLiteral("countBadge")).size(); };
    ASSERT_FALSE(model->hasLoaded());
    EXPECT_EQ(page.header()->subtitleLabel()->text(), QString());
    EXPECT_EQ(badges(), 0);

    HomeSnapshot snapshot;
    snapshot.sources = {HomeInboxSource::gtdInbox()};
    model->publish(model->beginLoad(), snapshot);
    ASSERT_TRUE(model->hasLoaded());
    EXPECT_EQ(page.header()->subtitleLabel()->text(), L::text(QStringLiteral("home.allInboxesClear")));
    EXPECT_GT(badges(), 0);
    Defaults::resetForTesting();
}

} // namespace HomeCountsShownTest
