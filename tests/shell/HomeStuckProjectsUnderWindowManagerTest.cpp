#include "HomeUnderWindowManager.h"

#include "home/NavigationSidebar.h"
#include "review/ListsView.h"
#include "review/ListsViewModel.h"
#include "support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QListView>
#include <QPointer>

// Home's Stuck Projects beside a reminder list that halvornd mirrors from the
// real halvorn-bridge, on the display that openbox runs: the user moves
// between the Lists page and Home with real clicks, and both count the same
// stuck projects, except an evergreen one, which Home leaves out.

using namespace GalleryFixture;

namespace HomeStuckProjectsUnderWindowManagerTest {

namespace {

QByteArray reminder(const QByteArray &uid, const QByteArray &summary)
{
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//test//EN\r\nBEGIN:VTODO\r\nUID:" + uid
        + "\r\nDTSTAMP:20300101T000000Z\r\nSUMMARY:" + summary + "\r\nSTATUS:NEEDS-ACTION\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}

} // namespace

class HomeStuckProjectsUnderWindowManager : public HomeUnderWindowManager
{
protected:
    // The gallery's tree (one stuck project, "Tax return"), the bridge's
    // reminder list "Errands" with one open reminder and no NEXT, enabled
    // for the mirror, and an evergreen project without a NEXT.
    bool writeFixtureTree(TempHome &home) override
    {
        return writeTree(home)
               && home.writeFile(QStringLiteral(".config/halvorn/config.yaml"), "integrations:\n"
                                                                               "    reminders:\n"
                                                                               "        enabled: true\n"
                                                                               "        sync_interval: 1\n"
                                                                               "        enabled_lists:\n"
                                                                               "            - Errands\n")
               && home.writeFile(QStringLiteral(".local/share/halvorn/reminders/errands/displayname"), "Errands\n")
               && home.writeFile(QStringLiteral(".local/share/halvorn/reminders/errands/post.ics"),
                                 reminder("post", "Post the letter"))
               && home.writeFile(QStringLiteral("Documents/GTD/Areas/Home/home.org"), "* PROJECT Garden upkeep\n"
                                                                                      "  :PROPERTIES:\n"
                                                                                      "  :EVERGREEN: t\n"
                                                                                      "  :END:\n"
                                                                                      "** TODO Mow the lawn\n");
    }

    // halvornd mirrors the enabled reminder lists of the bridge.
    RealDaemons::Options daemonOptions() const override
    {
        RealDaemons::Options options;
        options.halvorndArgs << QStringLiteral("--reminders");
        return options;
    }

    // Whether halvornd lists the mirrored list among its projects.
    bool mirrored() const
    {
        const QJsonObject reply = halvornd()->query(QJsonObject{{"module", "gtd"}, {"cmd", "projects"}});
        for (const QJsonValue &project : reply.value(QStringLiteral("data")).toArray())
            if (project.toObject().value(QStringLiteral("title")).toString() == QLatin1String("Errands"))
                return true;
        return false;
    }

    // Clicks `item` in the sidebar as a user does.
    static bool clickSidebar(MainView *view, NavigationItem item)
    {
        NavigationSidebar *sidebar = view->sidebar();
        const QModelIndex row = sidebar->model()->indexOf(item);
        return row.isValid() && clickAt(sidebar->list()->viewport(), sidebar->list()->visualRect(row).center());
    }

    static QStringList stuckRows(HomeContentView *page)
    {
        QStringList rows = rowTexts(page, HomeRow::Kind::StuckProject);
        rows.sort();
        return rows;
    }
};

TEST_F(HomeStuckProjectsUnderWindowManager, HomeCountsTheMirroredListStuckAndLeavesEvergreenProjectsOut)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return mirrored(); }, 60000)) << halvornd()->log().right(2000).constData();
    MainView *view = openOnHome();
    ASSERT_NE(view, nullptr);
    auto *page = qobject_cast<HomeContentView *>(view->currentPage());
    ASSERT_NE(page, nullptr);
    // Home follows halvornd's change once the mirror lands, if it loaded
    // before.
    QPointer<HomeContentView> first = page;
    const QStringList expected{QStringLiteral("Errands"), QStringLiteral("Tax return")};
    EXPECT_TRUE(QTest::qWaitFor([&] { return !first || stuckRows(first) == expected; }, 60000))
        << (first ? stuckRows(first).join(QStringLiteral(", ")).toStdString() : std::string("Home is gone"));

    // The Lists page counts the evergreen project too.
    ASSERT_TRUE(clickSidebar(view, NavigationItem::Lists));
    ASSERT_TRUE(QTest::qWaitFor([&] { return pageAs<ListsView>(view); }, 20000));
    QPointer<ListsView> lists = pageAs<ListsView>(view);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !lists || lists->viewModel()->finishedLoads() >= 1; }, 60000));
    ASSERT_TRUE(lists);
    EXPECT_EQ(lists->viewModel()->count(GTDListType::stuckProjects).value, 3);

    // Back on Home by a click: the page made anew counts the same two.
    ASSERT_TRUE(clickSidebar(view, NavigationItem::Home));
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<HomeContentView *>(view->currentPage()); }, 20000));
    QPointer<HomeContentView> back = qobject_cast<HomeContentView *>(view->currentPage());
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return !back || (back->viewModel()->loadsPublished() >= 1 && !back->viewModel()->isLoading());
    }, 60000));
    ASSERT_TRUE(back);
    QStringList snapshot;
    for (const ProjectInfo &project : back->viewModel()->snapshot().stuckProjects)
        snapshot << project.title;
    snapshot.sort();
    EXPECT_EQ(snapshot, expected);
    EXPECT_EQ(stuckRows(back), expected);
    take(delegate->mainWindow(), QStringLiteral("home-stuck-mirrored-list"));
}

} // namespace HomeStuckProjectsUnderWindowManagerTest
