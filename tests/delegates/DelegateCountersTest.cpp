/*
 * Runs the delegates view against fake daemons and checks the Projects tile in the detail of a
 * selected delegate. Each case clears the shared cache and Defaults, sets the replies, builds the
 * view, waits for the loads, selects the row and waits for the tile's text. The cache and Defaults
 * outlive the test, so they are cleared once more at the end.
 */
#include "data/BridgeClient.h"
#include "data/DelegateStore.h"
#include "data/GTDCache.h"
#include "data/HalvornClient.h"
#include "delegates/DelegateDetailExpandedView.h"
#include "delegates/DelegateListModel.h"
#include "delegates/DelegateStatTile.h"
#include "delegates/DelegatesView.h"
#include "delegates/DelegatesViewModel.h"
#include "platform/Defaults.h"
#include "support/FakeDaemon.h"
#include "support/QtPrinters.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QListView>
#include <QTest>
#include <gtest/gtest.h>

namespace DelegateCountersTest {

// Builds a successful reply on one line; the newline ends it, as it does in the refusal written
// out below.
QByteArray listOf(const QJsonArray &rows)
{
    return QJsonDocument(QJsonObject{{"success", true}, {"data", rows}}).toJson(QJsonDocument::Compact) + '\n';
}

// A delegate with one assigned project and no mailboxes.
const QJsonObject kAnna{{"id", "anna"},
                        {"name", "Anna Berg"},
                        {"area_id", ""},
                        {"project_ids", QJsonArray{"p1"}},
                        {"email_folder_ids", QJsonArray{}},
                        {"imap_folder_ids", QJsonArray{}},
                        {"notes", ""}};
const QJsonObject kLaunch{{"task_id", "p1"}, {"title", "Launch site"}, {"state", "PROJECT"}};

// The Projects counter of a delegate's detail shows the projects assigned
// to it once they have been read, and a dash, never a 0, when they could
// not be read.
TEST(DelegateCounters, TheProjectsCounterIsADashWhenTheProjectsCouldNotBeRead)
{
    struct Case
    {
        const char *name;
        QByteArray projectsReply;
        QString shown;
    };
    const Case cases[] = {
        {"read", listOf({kLaunch}), QStringLiteral("1")},
        {"refused", R"({"success":false,"error":"index is being rebuilt"})" "\n", QStringLiteral("–")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        Defaults::resetForTesting();
        GTDCache::shared().clear();
        FakeDaemon halvornd(HalvornClient::socketPath());
        FakeDaemon bridge(BridgeClient::socketPath());
        ASSERT_TRUE(halvornd.isListening()) << halvornd.error().toStdString();
        // The replies are set before the view exists, so its first request already finds them.
        halvornd.setReply("config", "delegates", listOf({kAnna}));
        halvornd.setReply("gtd", "projects", c.projectsReply);

        DelegatesView view;
        view.resize(1000, 700);
        view.show();
        // The refused case passes this wait too: hasLoadedProjects() tells that the read has
        // ended, not that it succeeded.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return view.listModel()->rowCount() == 1 && view.viewModel()->hasLoadedProjects()
                   && view.viewModel()->hasLoadedMail();
        }, 20000));
        view.list()->setCurrentIndex(view.listModel()->index(0));
        DelegateDetailExpandedView *detail = view.detailView();
        ASSERT_NE(detail, nullptr);
        // The tiles may not be there yet, so the size is tested before tile 1 is touched, here and
        // in the failure message.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return detail->statTiles().size() == 3 && detail->statTiles()[1]->valueText() == c.shown;
        }, 20000)) << (detail->statTiles().size() > 1 ? detail->statTiles()[1]->valueText().toStdString() : "");
        EXPECT_EQ(detail->statTiles()[1]->objectName(), QStringLiteral("tileProjects"));
        view.close();
    }
    GTDCache::shared().clear();
    Defaults::resetForTesting();
}

} // namespace DelegateCountersTest
