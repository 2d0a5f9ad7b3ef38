/*
 * Drives the code that completes tasks and the project context menu against a fake daemon, and
 * judges them by the JSON requests that arrive there. The shared fixture starts the daemon with a
 * reply of success and counts the announcements of changed data. A test then completes a task or
 * triggers a menu entry, waits for the outcome, and compares the recorded request with an exact
 * JSON text. Requests, refreshes and message boxes may come after the triggering call returns, so
 * they are waited for before they are checked.
 */
#include "InboxTestSupport.h"

#include "clarify/GTDActions.h"
#include "clarify/ProjectContextMenu.h"
#include "data/GTDChangeInfo.h"
#include "data/GTDOps.h"
#include "data/HalvornClient.h"
#include "platform/NotificationCenter.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

// The completing tests send t9 and still expect success with this answer, so the task_id in the
// reply need not match the request.
const QByteArray kAccepted = R"({"success":true,"data":{"task_id":"p1"}})";

class ClarifyActions : public ::testing::Test
{
public:
    // Members are built in the order they are declared, so the temporary home exists before
    // socketPath() is asked where the daemon listens. Keep it above the daemon.
    TempHome home;
    std::unique_ptr<FakeDaemon> daemon = std::make_unique<FakeDaemon>(HalvornClient::socketPath());
    QObject observer;
    int announcements = 0;

    void SetUp() override
    {
        ASSERT_TRUE(daemon->isListening()) << daemon->error().toStdString();
        daemon->setDefaultReply(kAccepted);
        NotificationCenter::instance().observe(gtdDataDidChange, &observer,
                                               [this](const Notification &) { ++announcements; });
    }
    void TearDown() override
    {
        // The editor test installs an opener that captures a local list by reference. It must be
        // dropped here, before a later test could call into a list that is gone.
        GTDOps::setEditorOpener({});
        // The refused delete leaves its failure box open. Boxes are looked up by visibility and
        // name, so one left over could be found by a later test.
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (qobject_cast<QMessageBox *>(widget))
                widget->close();
    }
    // Completes and waits for the outcome.
    std::optional<bool> complete(const QString &id, const QString &state)
    {
        // Stays empty if no callback comes within 10 seconds, which sets silence apart from a
        // reported failure (false).
        std::optional<bool> outcome;
        GTDActions::completeTask(id, state, &observer, [&](bool ok) { outcome = ok; });
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
        return outcome;
    }
};

ProjectMenuData sampleProject(bool focused)
{
    ProjectMenuData data;
    data.id = QStringLiteral("p1");
    data.title = QStringLiteral("Garden");
    data.areaId = QStringLiteral("home");
    data.file = QStringLiteral("/gtd/Areas/Home/Garden.org");
    data.line = 12;
    data.isFocus = focused;
    return data;
}

} // namespace

TEST_F(ClarifyActions, CompletingSendsCompleteAndOnlyExactDoneReopens)
{
    struct Case {
        const char *state;
        const char *request;
    };
    const Case cases[] = {
        {"DONE", R"({"module":"gtd","cmd":"update","params":{"task_id":"t9","state":"TODO"}})"},
        {"done", R"({"module":"gtd","cmd":"complete","params":{"task_id":"t9"}})"},
        {"CANCELLED", R"({"module":"gtd","cmd":"complete","params":{"task_id":"t9"}})"},
        {"NEXT", R"({"module":"gtd","cmd":"complete","params":{"task_id":"t9"}})"},
        {"", R"({"module":"gtd","cmd":"complete","params":{"task_id":"t9"}})"},
    };
    for (const Case &c : cases) {
        daemon->clearRequests();
        // The counter runs on through the loop, so the value is taken before completing. The
        // announcement may come later than the outcome and gets its own wait.
        const int before = announcements;
        const auto ok = complete(QStringLiteral("t9"), QString::fromLatin1(c.state));
        EXPECT_EQ(ok, std::optional<bool>(true)) << c.state;
        ASSERT_EQ(daemon->requests().size(), 1) << c.state;
        EXPECT_EQ(clarifyRequest(daemon->requests().first()), clarifyJson(c.request)) << c.state;
        EXPECT_TRUE(QTest::qWaitFor([&] { return announcements > before; }, 5000)) << c.state;
    }
}

TEST_F(ClarifyActions, CompletingWithoutHalvorndStillAnnounces)
{
    daemon.reset(); // nobody listens any more
    const auto ok = complete(QStringLiteral("t9"), QStringLiteral("NEXT"));
    // The callback must run with false; an empty optional would mean that the caller was never
    // told.
    EXPECT_EQ(ok, std::optional<bool>(false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return announcements > 0; }, 5000));
}

TEST_F(ClarifyActions, ProjectMenuEntriesFollowFocusAndScheduler)
{
    QWidget row;
    ProjectContextMenu::Callbacks callbacks;
    callbacks.onEdit = [] {};
    std::unique_ptr<QMenu> plain(ProjectContextMenu::build(sampleProject(false), callbacks, &row));
    EXPECT_EQ(clarifyMenuTexts(plain.get()),
              (QStringList{"Edit Project", "-", "Add to Focus", "Archive", "-", "Delete", "-", "Open in Editor"}));

    bool scheduled = false;
    // Set only after the first menu was built: without this callback the Schedule entry is missing
    // altogether, not just disabled.
    callbacks.onShowScheduler = [&] { scheduled = true; };
    std::unique_ptr<QMenu> full(ProjectContextMenu::build(sampleProject(true), callbacks, &row));
    EXPECT_EQ(clarifyMenuTexts(full.get()), (QStringList{"Edit Project", "Schedule...", "-", "Remove Focus", "Archive",
                                                         "-", "Delete", "-", "Open in Editor"}));
    clarifyMenuAction(full.get(), QStringLiteral("projectMenu.schedule"))->trigger();
    EXPECT_TRUE(scheduled);
}

TEST_F(ClarifyActions, ProjectMenuSendsItsExactRequestsAndRefreshes)
{
    QWidget row;
    row.show();
    struct Case {
        bool focused;
        const char *entry;
        bool withRefresh;
        const char *request;
    };
    // The focus entry toggles by the isFocus it was built with: an unfocused project sends FOCUS
    // "t", a focused one sends null.
    const Case cases[] = {
        {false, "projectMenu.focus", true,
         R"({"module":"gtd","cmd":"update","params":{"task_id":"p1","props":{"FOCUS":"t"}}})"},
        {true, "projectMenu.focus", true,
         R"({"module":"gtd","cmd":"update","params":{"task_id":"p1","props":{"FOCUS":null}}})"},
        {false, "projectMenu.archive", true, R"({"module":"gtd","cmd":"archive","params":{"task_id":"p1"}})"},
        // Without a refresh action the request is still sent.
        {false, "projectMenu.archive", false, R"({"module":"gtd","cmd":"archive","params":{"task_id":"p1"}})"},
    };
    for (const Case &c : cases) {
        daemon->clearRequests();
        int refreshes = 0;
        ProjectContextMenu::Callbacks callbacks;
        if (c.withRefresh)
            callbacks.onRefresh = [&] { ++refreshes; };
        std::unique_ptr<QMenu> menu(ProjectContextMenu::build(sampleProject(c.focused), callbacks, &row));
        clarifyMenuAction(menu.get(), QString::fromLatin1(c.entry))->trigger();
        ASSERT_TRUE(daemon->waitForRequests(1, std::chrono::seconds(10))) << c.entry;
        EXPECT_EQ(clarifyRequest(daemon->requests().first()), clarifyJson(c.request)) << c.entry;
        if (c.withRefresh) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return refreshes == 1; }, 10000)) << c.entry;
        }
    }
}

TEST_F(ClarifyActions, ProjectDeleteAsksFirstAndRefreshesEvenWhenRefused)
{
    QWidget row;
    row.show();
    int refreshes = 0;
    ProjectContextMenu::Callbacks callbacks;
    callbacks.onRefresh = [&] { ++refreshes; };

    std::unique_ptr<QMenu> menu(ProjectContextMenu::build(sampleProject(false), callbacks, &row));
    clarifyMenuAction(menu.get(), QStringLiteral("projectMenu.delete"))->trigger();
    QMessageBox *ask = nullptr;
    // The single = is meant: the lambda stores the box it finds in ask and returns it as the
    // condition, so ask is set once the wait succeeds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (ask = clarifyVisibleTopLevel<QMessageBox>("projectMenuDeleteConfirm")); }, 5000));
    EXPECT_TRUE(ask->text().contains(QStringLiteral("Garden")));
    ask->findChild<QPushButton *>(QStringLiteral("cancelDelete"))->click();
    // That nothing was sent cannot be waited for, so the daemon's barrier comes before the look at
    // its empty list.
    ASSERT_TRUE(daemon->barrier());
    EXPECT_TRUE(daemon->requests().isEmpty()); // cancelled: nothing sent
    EXPECT_EQ(refreshes, 0);

    daemon->setDefaultReply(R"({"success":false,"error":"not_found"})");
    menu.reset(ProjectContextMenu::build(sampleProject(false), callbacks, &row));
    clarifyMenuAction(menu.get(), QStringLiteral("projectMenu.delete"))->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return (ask = clarifyVisibleTopLevel<QMessageBox>("projectMenuDeleteConfirm")); }, 5000));
    ask->findChild<QPushButton *>(QStringLiteral("confirmDelete"))->click();
    // The refresh is due although the daemon answers not_found. One refresh in total also shows
    // that the cancelled round added none.
    ASSERT_TRUE(QTest::qWaitFor([&] { return refreshes == 1; }, 10000));
    ASSERT_EQ(daemon->requests().size(), 1);
    EXPECT_EQ(clarifyRequest(daemon->requests().first()),
              clarifyJson(R"({"module":"gtd","cmd":"delete","params":{"task_id":"p1","hard":true}})"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return clarifyVisibleTopLevel<QMessageBox>("projectMenuWriteFailed") != nullptr; }, 5000));
}

TEST_F(ClarifyActions, OpenInEditorUsesTheProjectsLineOrTheFirst)
{
    QList<std::pair<QString, qint64>> opened;
    GTDOps::setEditorOpener([&](const QString &file, qint64 line) { opened.append({file, line}); });
    QWidget row;
    ProjectContextMenu::Callbacks callbacks;
    ProjectMenuData data = sampleProject(false);
    std::unique_ptr<QMenu> menu(ProjectContextMenu::build(data, callbacks, &row));
    clarifyMenuAction(menu.get(), QStringLiteral("projectMenu.openInEditor"))->trigger();
    data.line.reset();
    menu.reset(ProjectContextMenu::build(data, callbacks, &row));
    clarifyMenuAction(menu.get(), QStringLiteral("projectMenu.openInEditor"))->trigger();
    data.file.reset();
    menu.reset(ProjectContextMenu::build(data, callbacks, &row));
    clarifyMenuAction(menu.get(), QStringLiteral("projectMenu.openInEditor"))->trigger(); // no file: nothing
    EXPECT_EQ(opened, (QList<std::pair<QString, qint64>>{{"/gtd/Areas/Home/Garden.org", 12},
                                                        {"/gtd/Areas/Home/Garden.org", 1}}));
}
