#include "LogCapture.h"
#include "data/HalvornClient.h"
#include "data/inboxsources/InboxSourceFactories.h"
#include "data/inboxsources/InboxSourcesStore.h"
#include "data/inboxsources/ReminderMirrorFiles.h"
#include "halvornd/org/OrgDocument.h"
#include "orgtext/ReminderMirrorMark.h"
#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>
#include <gtest/gtest.h>

namespace {

bool waitUntil(const std::function<bool()> &done, int ms = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

QStringList ids(const QList<InboxSource> &sources)
{
    QStringList list;
    for (const InboxSource &s : sources)
        list << s.id;
    return list;
}

InboxSource source(const QString &id, bool enabled, qint64 order,
                   InboxSource::SourceType type = InboxSource::SourceType::reminders)
{
    InboxSource s;
    s.id = id;
    s.type = type;
    s.name = id;
    s.enabled = enabled;
    s.icon = QStringLiteral("bell.fill");
    s.colorHex = QStringLiteral("#ff9e64");
    s.sortOrder = order;
    if (type == InboxSource::SourceType::reminders)
        s.listName = id;
    return s;
}

IMAPAccount account(const QString &server, const QString &user)
{
    IMAPAccount a;
    a.server = server;
    a.username = user;
    return a;
}

class InboxSourcesStoreTest : public ::testing::Test
{
protected:
    TempHome home;

    void writeSources(const QList<InboxSource> &sources)
    {
        ASSERT_TRUE(home.writeFile(QStringLiteral(".config/halvorn/inbox-sources.json"), InboxSource::encodeList(sources)));
    }
    QList<InboxSource> storedSources() const
    {
        return InboxSource::decodeList(home.readFile(QStringLiteral(".config/halvorn/inbox-sources.json")))
            .value_or(QList<InboxSource>{});
    }
};

TEST_F(InboxSourcesStoreTest, FileFormatRoundTripsAndRefusesWholeFilesWithAnyBadEntry)
{
    InboxSource mail = InboxSourceFactories::imap(account(QStringLiteral("imap.example.com"), QStringLiteral("ann")),
                                                  IMAPMailbox{QStringLiteral("Archive"), 0, 0});
    const QList<InboxSource> list{InboxSourceFactories::gtdInbox(), mail};
    const QByteArray bytes = InboxSource::encodeList(list);
    EXPECT_FALSE(bytes.contains("null"));
    EXPECT_FALSE(bytes.contains("listName"));           // absent optionals are left out
    EXPECT_FALSE(bytes.contains("imapKeychainServer"));
    EXPECT_EQ(InboxSource::decodeList(bytes), list);

    struct Case
    {
        const char *what;
        QByteArray json;
        bool readable;
        qint64 sortOrder;
    };
    const QByteArray base = R"("id":"a","name":"A","subtitle":"","enabled":true,"icon":"x","colorHex":"#000000")";
    const Case cases[] = {
        {"no sortOrder reads as 0", "[{" + base + R"(,"type":"gtd"}])", true, 0},
        {"null optionals read as absent", "[{" + base + R"(,"type":"slack","sortOrder":4,"listName":null,"imapPort":null}])", true, 4},
        {"unknown type", "[{" + base + R"(,"type":"fax"}])", false, 0},
        {"missing icon", R"([{"id":"a","type":"gtd","name":"A","subtitle":"","enabled":true,"colorHex":"#0"}])", false, 0},
        {"enabled as text", R"([{"id":"a","type":"gtd","name":"A","subtitle":"","enabled":"yes","icon":"x","colorHex":"#0"}])", false, 0},
        {"fractional port", "[{" + base + R"(,"type":"email","imapPort":993.5}])", false, 0},
        {"not an array", "{}", false, 0},
    };
    for (const Case &c : cases) {
        const auto decoded = InboxSource::decodeList(c.json);
        EXPECT_EQ(bool(decoded), c.readable) << c.what;
        if (decoded && c.readable) {
            ASSERT_EQ(decoded->size(), 1) << c.what;
            EXPECT_EQ(decoded->first().sortOrder, c.sortOrder) << c.what;
            EXPECT_FALSE(decoded->first().listName) << c.what;
        }
    }
}

TEST_F(InboxSourcesStoreTest, FactoriesNameIdAndEnableSources)
{
    struct Case
    {
        QString server, user, mailbox;
        QString name, id;
        bool enabled;
    };
    const Case cases[] = {
        {"imap.example.com", "ann@example.com", "Inbox", "example.com", "imap-imap.example.com-ann_example.com-Inbox", true},
        {"imap.example.org", "ann", "INBOX", "example.org", "imap-imap.example.org-ann-INBOX", true},
        {"imap-mail.outlook.com", "bob", "INBOX", "outlook.com", "imap-imap-mail.outlook.com-bob-INBOX", true},
        {"mx.example.net", "bob", "INBOX", "mx.example.net", "imap-mx.example.net-bob-INBOX", true},
        {"imap.example.com", "@@", "INBOX", "", "imap-imap.example.com-__-INBOX", true},
        {"imap.example.com", "ann@example.com", "Sent", "Sent", "imap-imap.example.com-ann_example.com-Sent", false},
    };
    for (const Case &c : cases) {
        const InboxSource s = InboxSourceFactories::imap(account(c.server, c.user), IMAPMailbox{c.mailbox, 3, 9});
        EXPECT_EQ(s.name, c.name) << c.user.toStdString();
        EXPECT_EQ(s.id, c.id);
        EXPECT_EQ(s.enabled, c.enabled);
        EXPECT_EQ(s.imapMailbox, c.mailbox);
        EXPECT_EQ(s.imapPort, 993);
    }
    EXPECT_EQ(InboxSourceFactories::reminders(QStringLiteral("Work Tasks")).id, QStringLiteral("reminders-work-tasks"));
    EXPECT_FALSE(InboxSourceFactories::reminders(QStringLiteral("Work Tasks")).enabled);
    EXPECT_TRUE(InboxSourceFactories::reminders(QStringLiteral("inBox")).enabled);
}

TEST_F(InboxSourcesStoreTest, OrderFlagsAndStoredNames)
{
    InboxSource named = source(QStringLiteral("imap-a"), true, 0, InboxSource::SourceType::email);
    named.name = QStringLiteral("INBOX");
    named.imapUsername = QStringLiteral("ann@example.com");
    InboxSource keeps = source(QStringLiteral("imap-b"), false, 0, InboxSource::SourceType::email);
    keeps.name = QStringLiteral("Inbox");
    keeps.imapServer = QStringLiteral("mail.example.org");
    writeSources({source("a", true, 2), source("b", true, 1), source("c", false, 0), source("d", true, 1), named, keeps});

    InboxSourcesStore store;
    EXPECT_EQ(store.sources().at(4).name, QStringLiteral("example.com")); // "INBOX" renamed after the address
    EXPECT_EQ(store.sources().at(5).name, QStringLiteral("Inbox"));       // any other name kept
    EXPECT_EQ(ids(store.enabledSources()), (QStringList{"imap-a", "b", "d", "a"}));

    store.reorderSources({QStringLiteral("d"), QStringLiteral("nope"), QStringLiteral("a")});
    // d gets 0, a gets 2; b and imap-a keep 1 and 0, ties in list order.
    EXPECT_EQ(ids(store.enabledSources()), (QStringList{"d", "imap-a", "b", "a"}));

    store.toggleSource(source("c", true, 0)); // the stored flag is flipped, whatever the copy says
    EXPECT_TRUE(store.sources().at(2).enabled);
    store.waitForSaves();
    const QByteArray before = home.readFile(QStringLiteral(".config/halvorn/inbox-sources.json"));
    store.toggleSource(source("unknown", true, 0));
    store.waitForSaves();
    EXPECT_EQ(home.readFile(QStringLiteral(".config/halvorn/inbox-sources.json")), before);
    EXPECT_EQ(storedSources(), store.sources());
}

TEST_F(InboxSourcesStoreTest, UnreadableFileGivesTheDefaultListAndStaysUntouched)
{
    const QByteArray broken = R"([{"id":"a","type":"fax","name":"A","subtitle":"","enabled":true,"icon":"x","colorHex":"#0"}])";
    ASSERT_TRUE(home.writeFile(QStringLiteral(".config/halvorn/inbox-sources.json"), broken));
    LogCapture log;
    InboxSourcesStore store;
    EXPECT_EQ(ids(store.sources()), QStringList{"gtd-inbox"});
    EXPECT_FALSE(store.isDiscovering());
    store.waitForSaves();
    EXPECT_EQ(home.readFile(QStringLiteral(".config/halvorn/inbox-sources.json")), broken);
    EXPECT_TRUE(log.lines().join('\n').contains("Failed to load inbox sources: "));
}

TEST_F(InboxSourcesStoreTest, RediscoveryKeepsOrderAndFlagsAndAFailedPartKeepsItsSources)
{
    InboxSource gtd = InboxSourceFactories::gtdInbox();
    gtd.enabled = false;   // the user turned the GTD inbox off
    gtd.sortOrder = 3;
    writeSources({source("reminders-errands", true, 1), gtd, source("reminders-gone", true, 2),
                  source("reminders-inbox", false, 0)});
    InboxSourcesStore store;

    InboxSourceDiscovery::Result found;
    found.remindersAnswered = true;
    found.accountsAnswered = true;
    found.sources = {InboxSourceFactories::gtdInbox(), InboxSourceFactories::reminders(QStringLiteral("Inbox")),
                     InboxSourceFactories::reminders(QStringLiteral("Errands")),
                     InboxSourceFactories::reminders(QStringLiteral("New List"))};
    store.applyDiscovery(found);
    const QList<InboxSource> after = store.sources();
    EXPECT_EQ(ids(after), (QStringList{"reminders-errands", "gtd-inbox", "reminders-inbox", "reminders-new-list"}));
    const QList<bool> flags{after[0].enabled, after[1].enabled, after[2].enabled, after[3].enabled};
    EXPECT_EQ(flags, (QList<bool>{true, false, false, false}));
    const QList<qint64> orders{after[0].sortOrder, after[1].sortOrder, after[2].sortOrder, after[3].sortOrder};
    EXPECT_EQ(orders, (QList<qint64>{1, 3, 0, 4}));

    // halvorn-bridge down: the Reminders sources and their flags stay.
    InboxSourceDiscovery::Result bridgeDown;
    bridgeDown.accountsAnswered = true;
    bridgeDown.sources = {InboxSourceFactories::gtdInbox()};
    store.applyDiscovery(bridgeDown);
    EXPECT_EQ(store.sources(), after);
    store.waitForSaves();
    EXPECT_EQ(storedSources(), after);
}

TEST_F(InboxSourcesStoreTest, MirrorFilesBelongToListsByHalvorndsNameRule)
{
    struct Case
    {
        QString list, file;
    };
    const Case cases[] = {
        {"work tasks", "Work_Tasks.org"}, {"work tasks", "Work Tasks.org"}, {"a/b", "a-b.org"},
        {".hidden", "_hidden.org"},       {"", "_.org"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ReminderMirrorFiles::matchKey(ReminderMirrorFiles::fileName(c.list)), ReminderMirrorFiles::matchKey(c.file))
            << c.list.toStdString();

    const QByteArray mirror = "#+TITLE: x\n#+HALVORN_MIRROR: reminders\n* PROJECT x\n";
    const QString folder = QStringLiteral("Documents/GTD/Reminders/");
    for (const char *name : {"Work_Tasks.org", "a-b.org", "_hidden.org", "Orphan.org"})
        ASSERT_TRUE(home.writeFile(folder + QLatin1String(name), mirror));
    ASSERT_TRUE(home.writeFile(folder + "Mine.org", "* TODO my own notes\n#+HALVORN_MIRROR: reminders\n"));
    ASSERT_TRUE(home.writeFile(folder + "Orphan.txt", mirror));
    // Only the mirror of the list turned off goes; the user's own file of
    // that name stays.
    auto result = ReminderMirrorFiles::removeMirror(home.filePath(folder), "work tasks");
    EXPECT_EQ(result.deleted, QStringList{"Work_Tasks.org"});
    result = ReminderMirrorFiles::removeMirror(home.filePath(folder), "mine");
    EXPECT_TRUE(result.deleted.isEmpty());
    for (const char *kept : {"a-b.org", "_hidden.org", "Orphan.org", "Mine.org", "Orphan.txt"})
        EXPECT_TRUE(QFile::exists(home.filePath(folder + QLatin1String(kept)))) << kept;
}

// Tarsel deletes a file only where halvornd would write into it as a
// mirror: the mark is a keyword before the first heading as the org parser
// reads them. Text that only looks like a heading (bold at the start of a
// line, an indented list item), a long preamble and a byte order mark do
// not hide it; a heading before it does.
TEST_F(InboxSourcesStoreTest, TheMirrorMarkIsJudgedAsHalvorndJudgesIt)
{
    const QByteArray mark = "#+HALVORN_MIRROR: reminders\n";
    const struct
    {
        const char *name;
        QByteArray text;
        bool mirror;
    } cases[] = {
        {"plain", "#+TITLE: x\n" + mark + "* PROJECT x\n", true},
        {"bold line", "#+TITLE: x\n*bold* words\n" + mark + "* PROJECT x\n", true},
        {"indented item", "  * an item\n" + mark + "* PROJECT x\n", true},
        {"long preamble", QByteArray("a line\n").repeated(250) + mark + "* PROJECT x\n", true},
        {"byte order mark", "\xEF\xBB\xBF" + mark + "* PROJECT x\n", true},
        {"crlf", "#+TITLE: x\r\n#+HALVORN_MIRROR: reminders\r\n* PROJECT x\r\n", true},
        {"after a heading", "* TODO mine\n" + mark, false},
        {"other value", "#+HALVORN_MIRROR: calendar\n* PROJECT x\n", false},
    };
    for (const auto &c : cases) {
        const QString path = home.filePath(QStringLiteral("mark-%1.org").arg(QLatin1String(c.name)).replace(' ', '-'));
        ASSERT_TRUE(home.writeFile(QFileInfo(path).fileName(), c.text));
        EXPECT_EQ(ReminderMirrorFiles::isMirrorFile(path), c.mirror) << c.name;
        EXPECT_EQ(ReminderMirrorMark::isIn(OrgDocument(c.text).bytes()), c.mirror) << c.name;
    }
}

// With the real halvornd: halvornd's list of mirrored Reminders lists has
// one writer. Saves, reorders and discoveries of the store leave it and the
// mirror files alone (the store's flags follow it); turning a list on or off
// changes that one list through halvornd, keeping the file's comments, and
// only the list turned off loses its mirror.
TEST_F(InboxSourcesStoreTest, RemindersListsChangeOnlyThroughHalvorndWhenTheUserTurnsThemOnOrOff)
{
    const QByteArray config = "# lists chosen in Integrations\n"
                              "integrations:\n"
                              "    reminders:\n"
                              "        enabled: true\n"
                              "        enabled_lists:\n"
                              "            - Groceries\n"
                              "        sync_interval: 300   # five minutes\n";
    ASSERT_TRUE(home.writeFile(QStringLiteral(".config/halvorn/config.yaml"), config));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO x\n"));
    auto daemon = DaemonUnderTest::halvornd(home);
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    const QByteArray mirror = "#+HALVORN_MIRROR: reminders\n* PROJECT list\n";
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Reminders/Groceries.org"), mirror));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Reminders/Errands.org"), mirror));
    const auto halvorndLists = [] {
        QStringList names;
        const auto data = HalvornClient::query(QStringLiteral("config"), QStringLiteral("get"),
                                               QJsonObject{{QStringLiteral("section"), QStringLiteral("integrations")}});
        if (data)
            for (const QJsonValue &v : data->toObject().value("reminders").toObject().value("enabled_lists").toArray())
                names << v.toString();
        return names;
    };
    const auto exists = [&](const char *name) {
        return QFile::exists(home.filePath(QStringLiteral("Documents/GTD/Reminders/") + QLatin1String(name)));
    };

    // The store has the lists the other way round, as after a choice made in Integrations.
    InboxSource groceries = InboxSourceFactories::reminders("Groceries");
    groceries.enabled = false;
    InboxSource errands = InboxSourceFactories::reminders("Errands");
    errands.enabled = true;
    writeSources({InboxSourceFactories::gtdInbox(), groceries, errands});
    InboxSourcesStore store;
    store.reorderSources({errands.id, groceries.id});
    store.waitForSaves();
    EXPECT_EQ(home.readFile(QStringLiteral(".config/halvorn/config.yaml")), config);
    EXPECT_EQ(halvorndLists(), QStringList{"Groceries"});
    EXPECT_TRUE(exists("Groceries.org"));
    EXPECT_TRUE(exists("Errands.org"));

    // A discovery takes the flags from halvornd and writes nothing of its.
    const InboxSourceDiscovery::Result found = InboxSourceDiscovery::discover();
    ASSERT_TRUE(found.enabledLists.has_value());
    InboxSourceDiscovery::Result answered;
    answered.sources = {InboxSourceFactories::gtdInbox(), InboxSourceFactories::reminders("Groceries"),
                        InboxSourceFactories::reminders("Errands")};
    answered.remindersAnswered = true;
    answered.accountsAnswered = true;
    answered.enabledLists = found.enabledLists;
    store.applyDiscovery(answered);
    store.waitForSaves();
    const auto flagOf = [&](const QString &id) {
        for (const InboxSource &s : store.sources())
            if (s.id == id)
                return s.enabled;
        return false;
    };
    EXPECT_TRUE(flagOf(groceries.id));
    EXPECT_FALSE(flagOf(errands.id));
    EXPECT_EQ(home.readFile(QStringLiteral(".config/halvorn/config.yaml")), config);
    EXPECT_TRUE(exists("Errands.org"));

    // The user turns Errands on, then Groceries off.
    store.toggleSource(errands);
    store.waitForSaves();
    EXPECT_EQ(halvorndLists(), (QStringList{"Groceries", "Errands"}));
    store.toggleSource(groceries);
    store.waitForSaves();
    EXPECT_EQ(halvorndLists(), QStringList{"Errands"});
    const QByteArray after = home.readFile(QStringLiteral(".config/halvorn/config.yaml"));
    EXPECT_TRUE(after.startsWith("# lists chosen in Integrations\n")) << after.toStdString();
    EXPECT_TRUE(after.contains("        sync_interval: 300   # five minutes\n")) << after.toStdString();
    EXPECT_FALSE(exists("Groceries.org"));
    EXPECT_TRUE(exists("Errands.org"));
    EXPECT_FALSE(flagOf(groceries.id));
    EXPECT_TRUE(flagOf(errands.id));
    EXPECT_EQ(daemon->stop(), 0);
}

// Without halvornd a list cannot be turned on: the switch goes back.
TEST_F(InboxSourcesStoreTest, ListSwitchGoesBackWhenHalvorndDoesNotTakeIt)
{
    InboxSource errands = InboxSourceFactories::reminders("Errands");
    errands.enabled = false;
    writeSources({InboxSourceFactories::gtdInbox(), errands});
    InboxSourcesStore store;
    store.toggleSource(errands);
    store.waitForSaves();
    for (const InboxSource &s : store.sources()) {
        if (s.id == errands.id) {
            EXPECT_FALSE(s.enabled);
        }
    }
    for (const InboxSource &s : storedSources()) {
        if (s.id == errands.id) {
            EXPECT_FALSE(s.enabled);
        }
    }
}

// With no daemons at all, a first start lists the GTD inbox, discovers in
// the background and writes the file; nothing is cleaned up.
TEST_F(InboxSourcesStoreTest, FirstStartWithoutDaemonsWritesTheInboxAlone)
{
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Reminders/Kept.org"), "#+HALVORN_MIRROR: reminders\n"));
    InboxSourcesStore store;
    EXPECT_EQ(ids(store.sources()), QStringList{"gtd-inbox"});
    ASSERT_TRUE(waitUntil([&] { return !store.isDiscovering(); }));
    store.waitForSaves();
    EXPECT_EQ(ids(storedSources()), QStringList{"gtd-inbox"});
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("Documents/GTD/Reminders/Kept.org"))));
}

// Mail turned off in halvornd's integrations: the e-mail sources keep their
// choice and their place, hidden while Mail is off; turned on again, the
// mailboxes found take both back.
TEST_F(InboxSourcesStoreTest, MailOffHidesTheEmailSourcesAndMailOnBringsThemBack)
{
    ASSERT_TRUE(home.writeFile(QStringLiteral(".config/halvorn/config.yaml"),
                               "integrations:\n    mail:\n        enabled: false\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO x\n"));
    auto daemon = DaemonUnderTest::halvornd(home);
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    const IMAPAccount work = account(QStringLiteral("imap.example.org"), QStringLiteral("ann@example.org"));
    IMAPMailbox inboxBox;
    inboxBox.name = QStringLiteral("INBOX");
    IMAPMailbox receipts;
    receipts.name = QStringLiteral("Receipts");
    InboxSource mail = InboxSourceFactories::imap(work, inboxBox);
    mail.enabled = false; // the user's choices: the inbox off, Receipts on and first
    mail.sortOrder = 2;
    InboxSource kept = InboxSourceFactories::imap(work, receipts);
    kept.enabled = true;
    kept.sortOrder = 0;
    InboxSource gtd = InboxSourceFactories::gtdInbox();
    gtd.sortOrder = 1;
    const QList<InboxSource> chosen{gtd, mail, kept};
    writeSources(chosen);
    InboxSourcesStore store;

    const InboxSourceDiscovery::Result found = InboxSourceDiscovery::discover();
    EXPECT_EQ(found.mailEnabled, std::optional<bool>(false));
    store.applyDiscovery(found);
    store.waitForSaves();
    EXPECT_EQ(store.sources(), chosen);
    EXPECT_EQ(storedSources(), chosen);
    EXPECT_TRUE(store.isMailOff());
    EXPECT_EQ(ids(store.shownSources()), QStringList{"gtd-inbox"});
    EXPECT_EQ(ids(store.enabledSources()), QStringList{"gtd-inbox"});

    // Mail on again: the same mailboxes are found, with the flags a new
    // source would get; the user's choices and order come back.
    InboxSourceDiscovery::Result mailOn;
    mailOn.mailEnabled = true;
    mailOn.accountsAnswered = true;
    mailOn.remindersAnswered = true;
    mailOn.sources = {InboxSourceFactories::gtdInbox(), InboxSourceFactories::imap(work, inboxBox),
                      InboxSourceFactories::imap(work, receipts)};
    store.applyDiscovery(mailOn);
    EXPECT_FALSE(store.isMailOff());
    EXPECT_EQ(store.sources(), chosen);
    EXPECT_EQ(ids(store.enabledSources()), (QStringList{kept.id, "gtd-inbox"}));
}

// halvorn-bridge's lists become sources, "inbox" enabled.
TEST_F(InboxSourcesStoreTest, DiscoveryReadsTheBridgesLists)
{
    ASSERT_TRUE(home.writeFile(QStringLiteral(".local/share/halvorn/reminders/inbox/displayname"), "Inbox\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral(".local/share/halvorn/reminders/work/displayname"), "Work Tasks\n"));
    auto bridge = DaemonUnderTest::bridge(home);
    ASSERT_TRUE(bridge->isReady()) << bridge->error().toStdString();
    const InboxSourceDiscovery::Result found = InboxSourceDiscovery::discover();
    EXPECT_TRUE(found.remindersAnswered);
    EXPECT_FALSE(found.accountsAnswered); // no halvornd
    QStringList got = ids(found.sources);
    EXPECT_TRUE(got.contains("reminders-inbox"));
    EXPECT_TRUE(got.contains("reminders-work-tasks"));
    for (const InboxSource &s : found.sources) {
        if (s.type == InboxSource::SourceType::reminders) {
            EXPECT_EQ(s.enabled, s.id == QLatin1String("reminders-inbox"));
        }
    }
}

} // namespace
