#include "data/HalvornWriteScope.h"
#include "settings/ConfigAreaItem.h"
#include "settings/ConfigData.h"
#include "settings/HalvornConfig.h"
#include "settings/ProfileData.h"

#include "support/DaemonUnderTest.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

#include <mutex>

namespace {

// The Qt messages written while it lives (the client's trace goes there).
class TraceCapture
{
public:
    // Empties the shared list first, so that messages from an earlier capture do not count. While
    // the object lives, messages are stored and not passed on to the previous handler, which the
    // destructor puts back.
    TraceCapture()
    {
        lines().clear();
        // Qt takes a plain function pointer here, so the lambda cannot capture the object; the
        // list and the mutex are static for that reason. The lock is needed because Qt may call
        // the handler from several threads.
        m_previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &message) {
            std::lock_guard lock(mutex());
            lines().append(message);
        });
    }
    ~TraceCapture() { qInstallMessageHandler(m_previous); }
    bool contains(const QString &text) const
    {
        std::lock_guard lock(mutex());
        for (const QString &l : lines())
            if (l.contains(text))
                return true;
        return false;
    }
    QString text() const
    {
        std::lock_guard lock(mutex());
        return lines().join('\n');
    }

private:
    static QStringList &lines()
    {
        static QStringList all;
        return all;
    }
    static std::mutex &mutex()
    {
        static std::mutex m;
        return m;
    }
    QtMessageHandler m_previous = nullptr;
};

// Adds the line break that ends a message on the socket; the requests expected below end in one
// too.
QByteArray line(const char *json)
{
    return QByteArray(json) + '\n';
}

// The exact requests a client sends, against a stand-in halvornd.
class HalvornConfigFake : public ::testing::Test
{
protected:
    // The members are built before SetUp() runs, so the daemon has already tried to listen. A
    // socket that could not be opened ends the test here with its reason, not later as a puzzling
    // failed request.
    void SetUp() override { ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString(); }

    // Must stay declared before daemon: members are built in this order, and socketPath() has to
    // be worked out with the temporary home in place. They are destroyed in reverse, so the daemon
    // goes first.
    TempHome home;
    FakeDaemon daemon{HalvornConfig::socketPath()};
};

} // namespace

TEST_F(HalvornConfigFake, RequestsAlwaysCarryParams)
{
    // One reply serves all seven calls, because the test looks at what was sent and ignores the
    // results.
    daemon.setDefaultReply(line(R"({"success":true,"data":{}})"));
    HalvornConfig::get();
    HalvornConfig::get(QStringLiteral("paths"));
    HalvornConfig::save();
    HalvornConfig::setEnabledCalendars({"Work", "Home"});
    HalvornConfig::setEnabledReminderLists({});
    // The spaces show that the tag is sent as given: the expected request still has " @home "
    // untrimmed.
    HalvornConfig::removeContext(" @home ");
    HalvornConfig::reorderAreas({"b", "a"});
    const QList<QByteArray> sent = daemon.requests();
    // Whole lines are compared, so key order counts: QJsonObject keeps its keys sorted, which puts
    // cmd before module and params. The entries must also stand in the order of the calls above. A
    // call without arguments still sends an empty params object.
    const QList<QByteArray> expected = {
        R"({"cmd":"get","module":"config","params":{}})" "\n",
        R"({"cmd":"get","module":"config","params":{"section":"paths"}})" "\n",
        R"({"cmd":"save","module":"config","params":{}})" "\n",
        R"({"cmd":"set","module":"config","params":{"key":"calendar.enabled_calendars","section":"integrations","value":["Work","Home"]}})" "\n",
        R"({"cmd":"set","module":"config","params":{"key":"reminders.enabled_lists","section":"integrations","value":[]}})" "\n",
        R"({"cmd":"contexts","module":"config","params":{"action":"remove","tag":" @home "}})" "\n",
        R"({"cmd":"areas","module":"config","params":{"action":"reorder","order":["b","a"]}})" "\n",
    };
    EXPECT_EQ(sent, expected);
}

// Inside a write's scope only the changes carry a request id: a read sent
// again on a retry must be answered with what holds then, not the first reply.
TEST_F(HalvornConfigFake, ReadsInsideAWriteScopeCarryNoRequestId)
{
    daemon.setDefaultReply(line(R"({"success":true,"data":{}})"));
    {
        // The scope acts through its lifetime, so the inner braces limit it to these five calls.
        HalvornWriteScope scope(QStringLiteral("k"));
        HalvornConfig::get();
        HalvornConfig::getConfigAreas();
        HalvornConfig::getAreaDetail(QStringLiteral("health"));
        HalvornConfig::addContext(QStringLiteral("phone"), QStringLiteral("Phone"), QString());
        HalvornConfig::save();
    }
    const QList<QByteArray> sent = daemon.requests();
    ASSERT_EQ(sent.size(), 5);
    for (qsizetype i = 0; i < sent.size(); ++i) {
        // Requests 0 to 2 are the reads; 3 is addContext and 4 is save, which counts as a change
        // although it carries no values.
        const bool change = i >= 3;
        EXPECT_EQ(QJsonDocument::fromJson(sent[i]).object().contains(QStringLiteral("request_id")), change)
            << sent[i].constData();
    }
}

TEST_F(HalvornConfigFake, RepliesReadByEachOperation)
{
    // get hands back a data object whatever "success" says; a list is no object.
    daemon.setReply("config", "get", line(R"({"success":false,"data":{"identity":{"name":"Ann"}}})"));
    ASSERT_TRUE(HalvornConfig::get().has_value());
    EXPECT_EQ(ConfigData::fromJson(*HalvornConfig::get()).name, "Ann");
    daemon.setReply("config", "get", line(R"([{"success":true}])"));
    EXPECT_FALSE(HalvornConfig::get().has_value());
    // The raw call follows the same rule: a top-level array gives no value, even when its first
    // item looks like a reply.
    EXPECT_FALSE(HalvornConfig::queryRaw({{"module", "config"}, {"cmd", "get"}}).has_value());

    // save: only a boolean true counts.
    const char *saveReplies[][2] = {{R"({"success":true})", "1"},
                                    {R"({"success":"true"})", "0"},
                                    {R"({"data":{}})", "0"},
                                    {R"({"success":false,"error":"io"})", "0"}};
    // The second string of each pair is the expected result, "1" for true. SCOPED_TRACE adds the
    // reply to a failure message, which would otherwise not tell which round failed.
    for (const auto &reply : saveReplies) {
        SCOPED_TRACE(reply[0]);
        daemon.setReply("config", "save", line(reply[0]));
        EXPECT_EQ(HalvornConfig::save(), reply[1][0] == '1');
    }

    // A reply longer than one read, whose first 200 bytes end inside a
    // multi-byte character, is still read whole.
    const QByteArray head = R"({"data":{"identity":{"name":")";
    // The head and the x letters fill bytes 0 to 198, so the two bytes of ø lie at 199 and 200.
    // The first 200 bytes therefore end after its first half, and the y letters make the reply
    // long enough to need more than one read.
    const QString name = QString(199 - head.size(), QLatin1Char('x')) + QString::fromUtf8("ø")
        + QString(20000, QLatin1Char('y'));
    const QByteArray big = head + name.toUtf8() + R"("}},"success":true})";
    ASSERT_EQ(big.mid(199, 2), QString::fromUtf8("ø").toUtf8());
    daemon.setReply("config", "get", big + '\n');
    // Created after the earlier calls, so the trace holds this one get alone.
    TraceCapture log;
    const auto data = HalvornConfig::get();
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(ConfigData::fromJson(*data).name, name);
    // The preview is taken from the first 200 bytes, which are not valid UTF-8 here, so it is
    // logged as nil while the reply itself is read in full.
    EXPECT_TRUE(log.contains("[HalvornConfig] Response preview: nil")) << log.text().toStdString();
}

TEST(HalvornConfig, FailsCleanlyWithoutDaemonOrWithALongPath)
{
    TempHome home;
    TraceCapture log;
    // Failure shows in two ways: get() returns an empty optional, and the calls that change
    // something return false.
    EXPECT_FALSE(HalvornConfig::get().has_value());
    EXPECT_FALSE(HalvornConfig::save());
    EXPECT_FALSE(HalvornConfig::renameAreaID("a", "b"));
    EXPECT_TRUE(log.contains("[HalvornConfig] Connect failed")) << log.text().toStdString();

    // A home whose socket path does not fit a socket address: the request
    // fails instead of reaching a socket of a cut-off path.
    const QString longHome = home.path() + QLatin1Char('/') + QString(120, QLatin1Char('h'));
    // The directory is really created, so a missing folder cannot be what makes the request fail;
    // the length of the path is left as the reason.
    ASSERT_TRUE(QDir().mkpath(longHome + "/.cache/halvorn"));
    const QByteArray savedHome = qgetenv("HOME");
    // socketPath() follows HOME, so the variable is changed for the next two checks and put back
    // after them.
    qputenv("HOME", longHome.toUtf8());
    // The 120 letters alone exceed 103 bytes, however short the temporary home's own path is.
    EXPECT_GT(HalvornConfig::socketPath().toUtf8().size(), 103);
    EXPECT_FALSE(HalvornConfig::save());
    qputenv("HOME", savedHome);
}

namespace {

// The tests below repeat these values, so a change here needs the same change there. The notation
// varies: Groceries is unquoted, the area's calendars are an inline list and enabled_calendars is
// a block.
const char *const configYaml = R"(version: 1
identity:
    name: "Ann Example"
    email: "ann@example.org"
    timezone: "Europe/Oslo"
    language: "da"
paths:
    gtd_root: "~/Documents/GTD"
    notes_root: "~/Notes"
editor:
    terminal: "Kitty"
    command: "hx"
    window_title: "GTD"
integrations:
    calendar:
        enabled: false
        enabled_calendars:
            - "Work"
    reminders:
        enabled: true
        sync_interval: 60
        enabled_lists:
            - Groceries
    mail:
        enabled: true
contexts:
    -   tag: "@computer"
        name: "Computer"
        icon: "c"
areas:
    -   id: "health"
        name: "Health"
        dir: "Areas/Health"
        icon: "h"
        color: "#00FF00"
        sort_order: 10
        description: "Body and mind"
        calendars: ["Training"]
        responsibilities: ["Sleep"]
        standards: []
        review_questions: ["Rested?"]
delegates:
    -   id: "team-lead"
        name: "Team Lead"
        email: "lead@example.org"
        email_addresses: []
        birthday: "1980-01-02T03:04:05Z"
profiles:
    -   id: "work"
        name: "Work"
        description: "Job"
        icon: "briefcase"
        color: "#123456"
        gtd_root: "~/WorkGTD"
active_profile: ""
)";

class HalvornConfigReal : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Both files are written before the daemon starts, so it finds them at once; the inbox
        // lies in the folder that gtd_root names.
        home.writeFile(".config/halvorn/config.yaml", configYaml);
        home.writeFile("Documents/GTD/Inbox.org", "* TODO Something\n");
        daemon = DaemonUnderTest::halvornd(home, {QStringLiteral("--no-watch")});
        ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
    }
    void TearDown() override
    {
        // gtest calls TearDown() even when SetUp() ended early, so the pointer is tested first. An
        // exit code other than 0 fails the test, which makes an orderly shutdown part of each test
        // here.
        if (daemon) {
            EXPECT_EQ(daemon->stop(), 0);
        }
    }

    TempHome home;
    std::unique_ptr<DaemonUnderTest> daemon;
};

} // namespace

// The records as built from the real daemon's replies.
TEST_F(HalvornConfigReal, RecordsFromHalvorndReplies)
{
    const auto data = HalvornConfig::get();
    ASSERT_TRUE(data.has_value());
    const ConfigData config = ConfigData::fromJson(*data);
    EXPECT_EQ(config.name, "Ann Example");
    EXPECT_EQ(config.email, "ann@example.org");
    EXPECT_EQ(config.timezone, "Europe/Oslo");
    EXPECT_EQ(config.language, "da");
    EXPECT_EQ(config.gtdRoot, "~/Documents/GTD");
    EXPECT_EQ(config.notesRoot, "~/Notes");
    EXPECT_FALSE(config.calendarEnabled);
    EXPECT_TRUE(config.remindersEnabled);
    EXPECT_TRUE(config.mailEnabled);
    EXPECT_EQ(config.enabledCalendars, QStringList{"Work"});
    EXPECT_EQ(config.enabledReminderLists, QStringList{"Groceries"});
    ASSERT_EQ(config.contexts.size(), 1);
    EXPECT_EQ(config.contexts[0].tag, "@computer");
    ASSERT_EQ(config.delegates.size(), 1);
    EXPECT_EQ(config.delegates[0].personId, "team-lead");
    // The record has a main email but an empty list, and the list stays empty: it is not filled
    // from email.
    EXPECT_EQ(config.delegates[0].emailAddresses, QStringList{});
    EXPECT_TRUE(config.delegates[0].birthday.has_value());
    EXPECT_EQ(config.editorTerminal, "Kitty");
    EXPECT_EQ(config.editorCommand, "hx");
    EXPECT_EQ(config.editorWindowTitle, "GTD");

    const auto areas = HalvornConfig::getConfigAreas();
    ASSERT_TRUE(areas.has_value());
    ASSERT_EQ(areas->size(), 1);
    const ConfigAreaItem area = ConfigAreaItem::fromJson(areas->first());
    EXPECT_EQ(area.id, "health");
    EXPECT_EQ(area.dir, "Areas/Health");
    EXPECT_EQ(area.sortOrder, 10);
    EXPECT_EQ(area.calendars, QStringList{"Training"});
    const auto detail = HalvornConfig::getAreaDetail("health");
    ASSERT_TRUE(detail.has_value());
    EXPECT_EQ(detail->value("description").toString(), "Body and mind");

    // query() returns the reply with its envelope, so the profiles are taken out of "data" first,
    // whereas the result of get() goes straight to fromJson().
    const auto profiles = HalvornConfig::query("profiles", {{"action", "list"}});
    ASSERT_TRUE(profiles.has_value());
    const QJsonObject list = profiles->value("data").toObject();
    // The active profile is named once beside the list, so its id is passed along with the
    // profile's own object.
    const ProfileData work = ProfileData::fromJson(list.value("profiles").toArray().first().toObject(),
                                                   list.value("active_profile").toString());
    EXPECT_EQ(work.id, "work");
    EXPECT_EQ(work.gtdRoot, "~/WorkGTD");
    EXPECT_FALSE(work.isActive);
}

// Changes reach halvornd's configuration and survive a save.
TEST_F(HalvornConfigReal, ChangesAndSave)
{
    EXPECT_TRUE(HalvornConfig::setEnabledCalendars({"Work", "Family"}));
    EXPECT_TRUE(HalvornConfig::setEnabledReminderLists({}));
    // Saved after the two lists are set, since the file checks at the end look for exactly those.
    EXPECT_TRUE(HalvornConfig::save());
    EXPECT_TRUE(HalvornConfig::addContext("@phone", "Phone", "p"));
    EXPECT_FALSE(HalvornConfig::addContext("@phone", "Phone", "p")) << "an existing tag is refused";
    EXPECT_TRUE(HalvornConfig::removeContext("@computer"));
    EXPECT_FALSE(HalvornConfig::removeDelegate("nobody"));
    EXPECT_TRUE(HalvornConfig::updateAreaDescription("health", "Sleep well"));
    const ConfigData config = ConfigData::fromJson(*HalvornConfig::get());
    EXPECT_EQ(config.enabledCalendars, (QStringList{"Work", "Family"}));
    EXPECT_TRUE(config.enabledReminderLists.isEmpty());
    ASSERT_EQ(config.contexts.size(), 1);
    EXPECT_EQ(config.contexts[0].tag, "@phone");
    // Read from disk, to show that the changes are in config.yaml and not only in halvornd's
    // answers.
    const QByteArray file = home.readFile(".config/halvorn/config.yaml");
    EXPECT_TRUE(file.contains("\"Family\"")) << file.constData();
    // The emptied list keeps its key, with the line ending right after the colon.
    EXPECT_TRUE(file.contains("        enabled_lists:\n")) << file.constData();

    // Has to come after updateAreaDescription(), which still addresses the area by its old id.
    EXPECT_TRUE(HalvornConfig::renameAreaID("health", "fitness"));
    EXPECT_FALSE(HalvornConfig::renameAreaID("health", "")) << "an empty new id is refused";
}
