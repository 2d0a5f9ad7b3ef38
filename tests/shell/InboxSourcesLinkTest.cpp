#include "base/AppNotifications.h"
#include "data/inboxsources/InboxSource.h"
#include "data/inboxsources/InboxSourceFactories.h"
#include "data/inboxsources/InboxSourcesStore.h"
#include "home/HomeInboxSources.h"
#include "platform/NotificationCenter.h"
#include "shell/InboxSourcesLink.h"
#include "support/TempHome.h"

#include <QTest>
#include <gtest/gtest.h>
#include <thread>

namespace {

InboxSource source(const QString &id, InboxSource::SourceType type, bool enabled, qint64 sortOrder)
{
    InboxSource s;
    s.id = id;
    s.type = type;
    s.name = id;
    s.enabled = enabled;
    s.sortOrder = sortOrder;
    s.icon = QStringLiteral("tray");
    return s;
}

// The home page reads its sources on a worker thread.
QStringList idsReadOffTheMainThread()
{
    QStringList ids;
    std::thread([&] {
        for (const HomeInboxSource &s : HomeInboxSources::enabledSources())
            ids.append(s.id);
    }).join();
    return ids;
}

} // namespace

// The home page sees the store's enabled sources in its order, hands a
// drag's new order back to the store from its worker thread, and hears of
// every change; without the link it shows the GTD inbox alone.
TEST(InboxSourcesLink, TheHomePageReadsAndReordersTheStoresSources)
{
    TempHome home;
    InboxSource work = source(QStringLiteral("reminders-work"), InboxSource::SourceType::reminders, true, 0);
    work.listName = QStringLiteral("Work");
    InboxSource mail = source(QStringLiteral("email-me"), InboxSource::SourceType::email, true, 2);
    mail.imapServer = QStringLiteral("imap.example.org");
    mail.imapUsername = QStringLiteral("me");
    mail.imapMailbox = QStringLiteral("INBOX");
    const QList<InboxSource> stored{source(QStringLiteral("gtd-inbox"), InboxSource::SourceType::gtdInbox, true, 1), work,
                                    mail, source(QStringLiteral("teams"), InboxSource::SourceType::teams, false, 3)};
    ASSERT_TRUE(home.writeFile(QStringLiteral(".config/halvorn/inbox-sources.json"), InboxSource::encodeList(stored)));

    InboxSourcesStore store;
    QObject owner;
    int changes = 0;
    NotificationCenter::instance().observe(AppNotifications::inboxSourcesDidChange, &owner,
                                           [&](const Notification &) { ++changes; });
    InboxSourcesLink::connect(store);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(idsReadOffTheMainThread(), (QStringList{"reminders-work", "gtd-inbox", "email-me"}));
    const QList<HomeInboxSource> sources = HomeInboxSources::enabledSources();
    EXPECT_EQ(sources.at(0).type, HomeInboxSource::Type::Reminders);
    EXPECT_EQ(sources.at(0).listName, std::optional<QString>(QStringLiteral("Work")));
    EXPECT_EQ(sources.at(1).type, HomeInboxSource::Type::GtdInbox);
    EXPECT_EQ(sources.at(2).type, HomeInboxSource::Type::Email);
    EXPECT_EQ(sources.at(2).imapServer, std::optional<QString>(QStringLiteral("imap.example.org")));

    std::thread([] { HomeInboxSources::reorderSources({"email-me", "gtd-inbox", "reminders-work"}); }).join();
    ASSERT_TRUE(QTest::qWaitFor([&] { return store.enabledSources().first().id == QLatin1String("email-me"); }, 10000));
    EXPECT_EQ(idsReadOffTheMainThread(), (QStringList{"email-me", "gtd-inbox", "reminders-work"}));
    EXPECT_EQ(changes, 2);
    store.waitForSaves();
    InboxSourcesStore reread;
    EXPECT_EQ(reread.enabledSources().first().id, QStringLiteral("email-me"));

    InboxSourcesLink::disconnect();
    EXPECT_EQ(idsReadOffTheMainThread(), QStringList{HomeInboxSource::gtdInbox().id});
    store.toggleSource(work);
    EXPECT_EQ(changes, 2);
}

// At the application's start the link replaces the GTD inbox the home page
// showed alone: a store holding just that (a first start) reloads nothing,
// and a change of the store's sources that the page does not read (a
// disabled source) neither; enabling a source does.
TEST(InboxSourcesLink, OnlyAChangeOfTheSourcesThePageReadsReloadsIt)
{
    TempHome home;
    InboxSource gtd = InboxSourceFactories::gtdInbox();
    gtd.name = HomeInboxSource::gtdInbox().name;
    gtd.icon = HomeInboxSource::gtdInbox().icon;
    InboxSource teams = source(QStringLiteral("teams"), InboxSource::SourceType::teams, false, 1);
    ASSERT_TRUE(home.writeFile(QStringLiteral(".config/halvorn/inbox-sources.json"), InboxSource::encodeList({gtd, teams})));

    InboxSourcesStore store;
    QObject owner;
    int changes = 0;
    NotificationCenter::instance().observe(AppNotifications::inboxSourcesDidChange, &owner,
                                           [&](const Notification &) { ++changes; });
    InboxSourcesLink::connect(store);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(idsReadOffTheMainThread(), QStringList{QStringLiteral("gtd-inbox")});

    // The disabled source moves first: the store changed, the page's sources did not.
    int storeChanges = 0;
    QObject::connect(&store, &InboxSourcesStore::sourcesChanged, &owner, [&] { ++storeChanges; });
    store.reorderSources({QStringLiteral("teams"), QStringLiteral("gtd-inbox")});
    ASSERT_GE(storeChanges, 1);
    EXPECT_EQ(changes, 0);
    store.toggleSource(teams);
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes == 1; }, 10000));
    EXPECT_EQ(idsReadOffTheMainThread(), (QStringList{"teams", "gtd-inbox"}));
    store.waitForSaves();
    InboxSourcesLink::disconnect();
}
