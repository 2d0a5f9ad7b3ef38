/*
 * Exercises the per-project settings store against a JSON file in a temporary home. Changes made
 * through one store are checked in the raw file and again through a freshly opened store, which
 * shows that they are saved at once and not merely remembered. Unread counts are summed over a
 * project's linked folders, for IMAP with a fake daemon answering the requests. A parameterized
 * fixture covers files that do not decode, where changes work in memory but the file must stay
 * untouched.
 */
#include "JsonText.h"
#include "LogCapture.h"
#include "support/QtPrinters.h"
#include "data/HalvornClient.h"
#include "data/ProjectSettingsStore.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Relative to the home folder; the helpers of TempHome add the rest.
const QString settingsFile = QStringLiteral(".config/halvorn/project-settings.json");

class ProjectSettingsStoreTest : public ::testing::Test
{
protected:
    TempHome home;

    // Each call builds a new store from the file, so opening again after a change sees only what
    // was saved.
    ProjectSettingsStore open() { return ProjectSettingsStore(ProjectSettingsStore::defaultFilePath()); }
    QJsonObject onDisk() { return jsonObject(home.readFile(settingsFile)); }
};

TEST_F(ProjectSettingsStoreTest, DefaultPathIsUnderTheHomesConfigFolder)
{
    EXPECT_EQ(ProjectSettingsStore::defaultFilePath(), home.filePath(settingsFile));
}

TEST_F(ProjectSettingsStoreTest, NoFileMeansNoSettingsAndTheFirstChangeCreatesACompactRecord)
{
    ProjectSettingsStore store = open();
    // Opening creates the folder but not the file, which appears with the first change.
    EXPECT_TRUE(QDir(home.filePath(QStringLiteral(".config/halvorn"))).exists());
    EXPECT_EQ(store.getSettings(QStringLiteral("p1")), ProjectSettingsStore::ProjectSettings{});
    EXPECT_FALSE(QFile::exists(home.filePath(settingsFile)));

    store.setIMAPFolderIds({QStringLiteral("imap.example.org:me:INBOX")}, QStringLiteral("p1"));
    const QByteArray bytes = home.readFile(settingsFile);
    // Compactness is checked on the raw bytes, the content on the parsed object, so the order of
    // the keys does not matter. The sample values hold no blanks of their own.
    EXPECT_FALSE(bytes.contains('\n'));
    EXPECT_FALSE(bytes.contains(' '));
    EXPECT_EQ(jsonObject(bytes), jsonObject(R"({"p1":{"emailFolderIds":[],"imapFolderIds":["imap.example.org:me:INBOX"]}})"));
}

TEST_F(ProjectSettingsStoreTest, EveryFieldSurvivesASaveAndAReload)
{
    {
        // This store is gone at the end of the block, so everything checked afterwards comes from
        // the file.
        ProjectSettingsStore store = open();
        store.setDelegate(QStringLiteral("anna"), QStringLiteral("p1"));
        store.addEmailFolder(7, QStringLiteral("p1"));
        store.addEmailFolder(9, QStringLiteral("p1"));
        store.addEmailFolder(7, QStringLiteral("p1"));   // already there
        // A mailbox name with "/" and ":" in it stays whole.
        store.setIMAPFolderIds({QStringLiteral("mx:me:Projects/2024"), QStringLiteral("mx:me:Archive:Old")},
                               QStringLiteral("p1"));
        store.addIMAPFolder(QStringLiteral("mx:me:INBOX"), QStringLiteral("p2"));
        store.removeIMAPFolder(QStringLiteral("mx:me:INBOX"), QStringLiteral("p2"));
    }
    ProjectSettingsStore store = open();
    EXPECT_EQ(store.getDelegate(QStringLiteral("p1")), QStringLiteral("anna"));
    EXPECT_EQ(store.getEmailFolderIds(QStringLiteral("p1")), (QList<qint64>{7, 9}));
    EXPECT_EQ(store.getIMAPFolderIds(QStringLiteral("p1")),
              (QStringList{QStringLiteral("mx:me:Projects/2024"), QStringLiteral("mx:me:Archive:Old")}));
    // A record emptied of its folders stays, with an empty list.
    EXPECT_TRUE(onDisk().contains(QStringLiteral("p2")));
    EXPECT_EQ(onDisk().value(QStringLiteral("p2")).toObject().value(QStringLiteral("imapFolderIds")).toArray(),
              QJsonArray{});
    // Folder 7 gives 3 and folder 9 gives 4, together 7. Folder 11 is not linked to the project,
    // so its 100 is left out.
    EXPECT_EQ(store.getUnreadCount(QStringLiteral("p1"), {{7, 3}, {9, 4}, {11, 100}}), 7);

    // Changing the folders keeps the delegate; clearing the delegate drops the member.
    store.setIMAPFolderIds({}, QStringLiteral("p1"));
    EXPECT_EQ(onDisk().value(QStringLiteral("p1")).toObject().value(QStringLiteral("delegateId")).toString(),
              QStringLiteral("anna"));
    store.setDelegate(std::nullopt, QStringLiteral("p1"));
    EXPECT_FALSE(onDisk().value(QStringLiteral("p1")).toObject().contains(QStringLiteral("delegateId")));
    store.removeEmailFolder(7, QStringLiteral("p1"));
    // Read through a new store, so the removal must already be on disk.
    EXPECT_EQ(open().getEmailFolderIds(QStringLiteral("p1")), QList<qint64>{9});
}

TEST_F(ProjectSettingsStoreTest, ImapUnreadCountSumsTheLinkedFoldersThatHalvorndKnows)
{
    // The daemon has to listen before the store asks for counts, hence the fatal check that
    // follows.
    FakeDaemon daemon(HalvornClient::socketPath());
    ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString();
    // The line end is a separate ordinary literal, because inside a raw string "\n" would be a
    // backslash and a letter.
    daemon.setReply("mail", "imap_accounts",
                    QByteArray(R"({"success":true,"data":[{"server":"mx","port":993,"username":"me","use_ssl":true}]})" "\n"));
    daemon.setReply("mail", "imap_mailboxes",
                    QByteArray(R"({"success":true,"data":{"mailboxes":[{"name":"INBOX","unread_count":4,"total_count":9},)"
                               R"({"name":"Projects/2024","unread_count":2,"total_count":2}]}})" "\n"));
    ProjectSettingsStore store = open();
    // INBOX adds 4 and Projects/2024 adds 2, making 6. "Gone" is not among the mailboxes and
    // "mx:me" names none, so both add nothing.
    store.setIMAPFolderIds({"mx:me:INBOX", "mx:me:Projects/2024", "mx:me:Gone", "mx:me"}, "p1");
    EXPECT_EQ(store.getIMAPUnreadCount("p1"), 6);
    EXPECT_EQ(store.getIMAPUnreadCount("no-such-project"), 0);
}

struct UnreadableCase {
    const char *name;
    QByteArray bytes;
};

// GoogleTest finds this overload through the namespace of the type and prints the short name
// instead of the bytes.
void PrintTo(const UnreadableCase &c, std::ostream *os)
{
    *os << c.name;
}

// Combines the temporary home and the store helpers with a parameter, so each bad file runs in its
// own fixture.
class ProjectSettingsUnreadable : public ProjectSettingsStoreTest,
                                  public ::testing::WithParamInterface<UnreadableCase>
{
};

// A file that does not decode is never replaced: the store starts empty,
// logs once, and keeps its changes in memory.
TEST_P(ProjectSettingsUnreadable, FileIsKeptAndChangesStayInMemory)
{
    const QByteArray original = GetParam().bytes;
    // The file has to be in place before the store opens, since its state is checked right after
    // opening.
    ASSERT_TRUE(home.writeFile(settingsFile, original));
    LogCapture logs;
    ProjectSettingsStore store = open();
    EXPECT_TRUE(store.isFileUnreadable());
    EXPECT_TRUE(store.getIMAPFolderIds(QStringLiteral("p1")).isEmpty());

    // Two changes are made, yet the log check below still expects a single line from the store.
    store.setIMAPFolderIds({QStringLiteral("mx:me:INBOX")}, QStringLiteral("p1"));
    store.setDelegate(QStringLiteral("bo"), QStringLiteral("p1"));
    EXPECT_EQ(store.getIMAPFolderIds(QStringLiteral("p1")), QStringList{QStringLiteral("mx:me:INBOX")});
    EXPECT_EQ(home.readFile(settingsFile), original);
    EXPECT_EQ(logs.lines().filter(QStringLiteral("[ProjectSettingsStore]")).size(), 1) << logs.lines().join('\n').toStdString();
}

// Each file fails in a different way: broken JSON, a list at the top, a missing member, a fraction
// and a delegate that is a number. In the third, one incomplete record makes the whole file
// unreadable although "ok" is complete. The lambda uses the names as test suffixes, so they must
// be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Files, ProjectSettingsUnreadable,
    ::testing::Values(UnreadableCase{"NotJson", "{\"p1\": {\"emailFolderIds\": [1], "},
                      UnreadableCase{"NotAnObject", "[1, 2]"},
                      UnreadableCase{"RecordWithoutImapFolderIds",
                                     R"({"ok":{"emailFolderIds":[],"imapFolderIds":[]},"p1":{"emailFolderIds":[1]}})"},
                      UnreadableCase{"FractionalFolderNumber", R"({"p1":{"emailFolderIds":[1.5],"imapFolderIds":[]}})"},
                      UnreadableCase{"DelegateNotText",
                                     R"({"p1":{"emailFolderIds":[],"imapFolderIds":[],"delegateId":4}})"}),
    [](const auto &info) { return std::string(info.param.name); });

} // namespace
