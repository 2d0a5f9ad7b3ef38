/*
 * Starts the halvorn-bridge program as a separate process and checks its Teams answers from
 * outside, while a fake HTTP server in the test process plays the sign-in and Graph services. The
 * fixture writes bridge.json before a program starts, since the two service addresses come from
 * there. The query tests run one process per command, so what a later command knows must have been
 * stored by an earlier one. The last test keeps one daemon running and talks to it over its Unix
 * socket.
 */
#include "TeamsProviderFixture.h"

#include "bridge/Router.h"
#include "platform/UnixSocketClient.h"
#include "platform/UnixSocketServer.h"
#include "support/DaemonUnderTest.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <future>

namespace {
using namespace teams_test;
using namespace std::chrono_literals;

// The real halvorn-bridge answering module "teams" from the command line,
// with bridge.json pointing the two services at the fake server.
class TeamsBridgeProgramTest : public TeamsProviderTest
{
protected:
    void SetUp() override
    {
        TeamsProviderTest::SetUp();
        if (IsSkipped())
            return;
        // One address ends in a slash and the other does not. The fake matches paths exactly, so a
        // doubled slash before "token" would get its 404 and the sign-in would fail.
        ASSERT_TRUE(home.writeFile(".config/halvorn/bridge.json", json({
            {"teams_auth_base_url", server.baseUrl() + QString::fromLatin1(kAuth) + "/"},
            {"teams_graph_base_url", server.baseUrl() + QString::fromLatin1(kGraph)},
        })));
        server.on("POST", kAuth + "/token", {{tokenBody("AT-e2e", "RT-e2e")}});
        server.on("GET", kGraph + "/me", {{kMe}});
    }

    // Runs one query; the program's whole standard output.
    QString query(const QJsonObject &request, const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
    {
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(QStringLiteral(TARSEL_RESOURCES_DIR "/halvorn-bridge"), {"query", QString::fromUtf8(json(request))});
        EXPECT_TRUE(process.waitForFinished(20000));
        // Log lines come on standard error, the reply alone on standard output.
        return QString::fromUtf8(process.readAllStandardError() + process.readAllStandardOutput());
    }

    // Standard error comes first in the text from query(), so the reply is its last line. Trimming
    // first matters: "log\n{...}\n" would otherwise end in an empty section. Text that is not a
    // JSON object gives an empty object, on which the callers' comparisons fail.
    static QJsonObject reply(const QString &output)
    {
        return QJsonDocument::fromJson(output.trimmed().section('\n', -1).toUtf8()).object();
    }

    const QJsonObject poll{{"module", "teams"}, {"cmd", "auth_poll"}, {"params", QJsonObject{{"device_code", "D"}}}};
    const QJsonObject status{{"module", "teams"}, {"cmd", "status"}};
};

TEST_F(TeamsBridgeProgramTest, SignsInThroughTheConfiguredServices)
{
    writeConfig();
    const QString signedIn = query(poll);
    EXPECT_EQ(reply(signedIn).value("data").toObject().value("authenticated"), true) << signedIn.toStdString();
    EXPECT_EQ(server.requestsTo(kAuth + "/token").size(), 1);
    // Loaded here in the test process, so the token was really stored and did not just live in the
    // program that has already ended.
    EXPECT_EQ(TeamsTokenStore::load(clientId).accessToken, "AT-e2e");

    const QString statusOutput = query(status);
    const QJsonObject data = reply(statusOutput).value("data").toObject();
    EXPECT_EQ(data.value("authenticated"), true);
    EXPECT_EQ(data.value("user_name"), "Ada Lovelace");
    for (const QString &output : {signedIn, statusOutput}) {
        EXPECT_FALSE(output.contains("AT-e2e"));
        EXPECT_FALSE(output.contains("RT-e2e"));
    }
    EXPECT_EQ(reply(query({{"module", "bridge"}, {"cmd", "status"}})).value("data").toObject().value("teams_configured"), true);
}

TEST_F(TeamsBridgeProgramTest, SignInFailsClearlyWithoutASecretService)
{
    writeConfig();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The bus address names a socket in the test home that the test never creates, so the program
    // cannot connect to a session bus.
    environment.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home.filePath("no-bus"));
    const QJsonObject failed = reply(query(poll, environment));
    EXPECT_EQ(failed.value("success"), false);
    EXPECT_TRUE(failed.value("error").toString().startsWith("Sign-in cannot be kept: the Secret Service is not available"))
        << failed.value("error").toString().toStdString();
    // A sign-in that cannot be stored must leave the file with the client id alone, with no token
    // written there instead.
    EXPECT_EQ(fileObject(), (QJsonObject{{"client_id", clientId}}));
    EXPECT_EQ(reply(query(status, environment)).value("data").toObject().value("authenticated"), false);
}

TEST_F(TeamsBridgeProgramTest, UnusableFileIsReportedOnceAndCountsAsUnconfigured)
{
    // The expiry is a word instead of a time, which spoils the whole file: the client id beside it
    // is not used either, and status says configured false.
    ASSERT_TRUE(home.writeFile(".config/halvorn/teams.json", R"({"client_id":"c","token_expiry":"soon"})"));
    const QString output = query(status);
    EXPECT_EQ(output.count("TeamsProvider: Failed to parse config: "), 1) << output.toStdString();
    EXPECT_EQ(reply(output).value("data").toObject().value("configured"), false);
    EXPECT_EQ(reply(query({{"module", "bridge"}, {"cmd", "status"}})).value("data").toObject().value("teams_configured"), true);
}

// Teams requests that wait on a slow service hold only a few of the daemon's
// workers: a ping still answers at once while twelve of them hang.
TEST_F(TeamsBridgeProgramTest, SlowTeamsCallsLeaveWorkersForTheRest)
{
    writeConfig();
    server.on("POST", kAuth + "/devicecode", {{QByteArray(), 200, true}});
    QProcess daemon;
    daemon.start(QStringLiteral(TARSEL_RESOURCES_DIR "/halvorn-bridge"), {"daemon"});
    ASSERT_TRUE(daemon.waitForStarted(-1)) << qPrintable(daemon.errorString());
    const QString socket = home.filePath(".cache/halvorn/halvorn-bridge.sock");
    // Until it answers or ends; only a hang reaches the outer limit.
    QElapsedTimer timer;
    timer.start();
    // The order of the checks matters. isServing ends the loop as soon as the socket answers;
    // waitForFinished(20) is also the pause between tries and returns true when the daemon ends
    // during it. It returns false for a process that had already ended, so the state is asked too.
    while (!UnixSocketServer::isServing(socket) && !daemon.waitForFinished(20) && daemon.state() != QProcess::NotRunning
           && timer.elapsed() < std::chrono::milliseconds(DaemonUnderTest::hangLimit).count()) {}
    ASSERT_TRUE(UnixSocketServer::isServing(socket))
        << "after " << timer.elapsed() << " ms: " << daemon.readAllStandardOutput().constData()
        << daemon.readAllStandardError().constData();

    std::vector<std::future<UnixSocketResult>> slow;
    for (int i = 0; i < 12; ++i)
        slow.push_back(std::async(std::launch::async, [&] {
            return UnixSocketClient::exchange(socket, json({{"module", "teams"}, {"cmd", "auth"}}) + '\n', 60s);
        }));
    // Wait until the hanging requests have reached the service.
    timer.restart();
    // The fake counts a request before it starts to hang, so the number rises although none of
    // them is answered.
    while (server.requestsTo(kAuth + "/devicecode").size() < Router::maxTeamsRequests && timer.elapsed() < 20000)
        QThread::msleep(20);
    ASSERT_EQ(server.requestsTo(kAuth + "/devicecode").size(), Router::maxTeamsRequests);

    timer.restart();
    const UnixSocketResult ping = UnixSocketClient::exchange(socket, R"({"module":"bridge","cmd":"ping"})", 30s);
    EXPECT_TRUE(ping.ok) << qPrintable(ping.error);
    EXPECT_LT(timer.elapsed(), 10000);
    EXPECT_TRUE(ping.reply.contains(R"("pong":true)"));

    // The requests beyond the limit were told so at once.
    int busy = 0;
    std::vector<bool> answered(slow.size(), false);
    timer.restart();
    while (busy < 12 - Router::maxTeamsRequests && timer.elapsed() < 20000) {
        for (size_t i = 0; i < slow.size(); ++i) {
            // get() may be called once per future, and wait_for needs a valid one, so answered
            // futures are passed over before they are touched again.
            if (answered[i] || slow[i].wait_for(0s) != std::future_status::ready)
                continue;
            answered[i] = true;
            if (slow[i].get().reply.contains("Teams is busy"))
                ++busy;
        }
        QThread::msleep(20);
    }
    EXPECT_EQ(busy, 12 - Router::maxTeamsRequests);
    // The accepted requests still hang. Killing the daemon closes their sockets, so the futures,
    // whose destructors wait for their threads, finish without using up the 60 s.
    daemon.kill();
    daemon.waitForFinished(5000);
}
}
