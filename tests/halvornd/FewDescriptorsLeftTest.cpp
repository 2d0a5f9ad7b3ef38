// A daemon held to none, one, two or three free descriptors, its limit
// lowered while it runs (as another program or the desktop may): a read then
// is answered with all of it or with an error, never left without a reply,
// makes no thread that would need a descriptor, and the daemon lives on.
#include "ServingDaemon.h"

#include "support/DaemonUnderTest.h"
#include "support/DescriptorSlots.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <iostream>
#include <string>

namespace {

// A read that counts as whole: `field` of its data holds `count` items.
struct TightRead
{
    const char *what;
    QByteArray request;
    const char *field;
    qsizetype count;
};

// The threads of a process named as pooled Qt threads.
int pooledThreads(qint64 pid)
{
    const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
    int count = 0;
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(tid + QStringLiteral("/comm")));
        count += name.open(QIODevice::ReadOnly) && name.readAll().trimmed() == "Thread (pooled)";
    }
    return count;
}
} // namespace

// A daemon held to none, one or two free descriptors (its limit lowered
// while it runs, as another program or the desktop may) when a read comes:
// the read is answered whole or with an error, never with a success that
// lacks what could not be opened, and never left without a reply (with none
// free the connection is refused, and told why); the daemon lives on and
// answers the next probe once descriptors are free again. The reads come once no pool thread of the
// daemon can end for idleness (Qt ends one after 30 s without work unless its
// pool keeps it), so that one that works on a pool must not need a new
// thread then.
TEST(DescriptorShortage, AReadWithOneOrTwoDescriptorsLeftIsAnsweredWholeOrFailsAndTheDaemonLives)
{
    constexpr int calendarFiles = 200;
#if defined(TARSEL_SANITIZED_BUILD)
    // The undefined-behaviour checker's type checks (of a thread's start,
    // of the shared pool's work) report a fault when the process has no
    // descriptor left for them, which the same reads never show otherwise.
    GTEST_SKIP() << "the sanitizers' checks need descriptors the daemons are held without: they end at a false report";
#endif
    constexpr int contactFiles = 20;
    constexpr int orgFiles = 20;
    const QList<ServingDaemon> daemons = servingDaemons();
    const QList<QList<TightRead>> reads{
        {{"tasks", R"({"module":"gtd","cmd":"tasks"})", nullptr, 2 * orgFiles}},
        {{"contacts", R"({"module":"contacts","cmd":"all","params":{"limit":1000}})", "contacts", contactFiles},
         {"calendar", calendarRead, "events", calendarFiles},
         // The keyring's calls each make a GLib main context, whose wake-up
         // takes a descriptor (no keyring runs here: none are found).
         {"mail accounts", R"({"module":"imap_accounts","cmd":"list"})", "accounts", 0}},
    };
    for (qsizetype k = 0; k < daemons.size(); ++k) {
        const ServingDaemon &d = daemons.at(k);
        SCOPED_TRACE(d.name);
        TempHome home;
        for (int i = 0; i < orgFiles; ++i)
            ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/f%1.org").arg(i),
                                       QStringLiteral("* TODO Task %1\n* TODO Other %1\n").arg(i).toUtf8()));
        writeCalendar(home, QStringLiteral("personal"), calendarFiles);
        for (int i = 0; i < contactFiles; ++i)
            ASSERT_TRUE(home.writeFile(QStringLiteral(".local/share/halvorn/contacts/book/c%1.vcf").arg(i),
                                       QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person %1\r\nN:P%1;Person;;;\r\n"
                                                      "UID:c%1\r\nEND:VCARD\r\n").arg(i).toUtf8()));
        const auto daemon = launchSettled(home, d);
        ASSERT_TRUE(daemon);
        const qint64 pid = daemon->process().pid();
        const long hard = openFileLimits(pid).second;

        for (const TightRead &read : reads.at(k)) {
            for (const long free : {0L, 1L, 2L}) {
                SCOPED_TRACE(std::string(read.what) + " with " + std::to_string(free) + " free");
                const long limit = DescriptorSlots::limitLeaving(QStringLiteral("/proc/%1/fd").arg(pid), int(free));
                ASSERT_TRUE(setLimit(pid, limit));
                const QByteArray answer = askToTheEnd(daemon->socketPath(), read.request + '\n');
                const bool running = daemon->process().isRunning();
                ASSERT_TRUE(setLimit(pid, hard) || !running);
                const QJsonObject reply = QJsonDocument::fromJson(answer).object();
                const bool whole = reply.value(QStringLiteral("success")).toBool();
                if (whole) {
                    const QJsonValue data = reply.value(QStringLiteral("data"));
                    const QJsonArray items = read.field ? data.toObject().value(QLatin1String(read.field)).toArray() : data.toArray();
                    EXPECT_EQ(items.size(), read.count) << "a success without some of what it reads";
                }
                const bool probed = succeeded(UnixSocketResult{true, askToTheEnd(daemon->socketPath(), d.request + '\n')});
                std::cout << d.name << ": " << read.what << " read with " << free << " descriptors free: "
                          << (whole ? "whole" : reply.isEmpty() ? std::string("no reply")
                                                                : "error " + reply.value(QStringLiteral("error")).toString().toStdString())
                          << "; probe " << (probed ? "answered" : "not answered") << "; "
                          << (daemon->process().isRunning() ? "running" : "ended") << "\n";
                ASSERT_FALSE(reply.isEmpty()) << "no reply; " << daemon->log().right(1500).toStdString();
                EXPECT_TRUE(probed);
                ASSERT_TRUE(daemon->process().isRunning());
            }
        }
        EXPECT_EQ(daemon->stop(), 0);
    }
}

// A mail read when halvornd is held to one, two or three free descriptors:
// it makes no thread of its own (a new Qt thread needs a descriptor for its
// wake-up, and ends the process without one), fails with an error where the
// accounts, the mail library or the bridge cannot be reached (never "not
// found" for an account it could not read), and a read
// that could not load the mail library for want of a descriptor does not
// keep it from the reads after it. No bridge runs: each read ends at the
// password with "halvorn-bridge not reachable", after the IMAP session's
// library was loaded.
TEST(DescriptorShortage, AMailReadWithFewDescriptorsLeftMakesNoThreadAndFailsWithAnError)
{
#if defined(TARSEL_SANITIZED_BUILD)
    // A halvornd held to a few descriptors ends at a report of the
    // undefined-behaviour checker before it answers the mail read.
    GTEST_SKIP() << "the sanitizers' checks need descriptors the daemon is held without: it ends at a false report";
#endif
    const ServingDaemon d = servingDaemons().at(0);
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral(".config/halvorn/imap-accounts.json"),
                               R"([{"server":"127.0.0.1","port":1,"username":"ann","use_ssl":false,"allow_insecure":true}])"));
    const auto daemon = launchSettled(home, d);
    ASSERT_TRUE(daemon);
    const qint64 pid = daemon->process().pid();
    const long hard = openFileLimits(pid).second;
    const QByteArray mailRead = R"({"module":"mail","cmd":"imap_mailboxes","params":{"server":"127.0.0.1","username":"ann"}})" "\n";
    const int threadsBefore = pooledThreads(pid);

    for (const long free : {1L, 2L, 3L}) {
        SCOPED_TRACE(std::to_string(free) + " free");
        const long limit = DescriptorSlots::limitLeaving(QStringLiteral("/proc/%1/fd").arg(pid), int(free));
        ASSERT_TRUE(setLimit(pid, limit));
        const QJsonObject reply = QJsonDocument::fromJson(askToTheEnd(daemon->socketPath(), mailRead)).object();
        ASSERT_TRUE(setLimit(pid, hard) || !daemon->process().isRunning());
        const bool probed = succeeded(UnixSocketResult{true, askToTheEnd(daemon->socketPath(), d.request + '\n')});
        const bool running = daemon->process().isRunning();
        std::cout << "halvornd: mail read with " << free << " descriptors free: "
                  << (reply.isEmpty() ? std::string("no reply") : reply.value(QStringLiteral("error")).toString().toStdString())
                  << "; probe " << (probed ? "answered" : "not answered") << "; " << (running ? "running" : "ended") << "\n";
        ASSERT_TRUE(running) << daemon->log().right(1500).toStdString();
        EXPECT_FALSE(reply.isEmpty()) << "no reply";
        // Refused at the door when something else of the daemon held the
        // last descriptor for a moment: an error all the same.
        EXPECT_FALSE(reply.value(QStringLiteral("success")).toBool());
        EXPECT_FALSE(reply.value(QStringLiteral("error")).toString().startsWith(QLatin1String("Account not found")))
            << "the account is in the file, which could not be read";
        EXPECT_TRUE(probed);
    }
    // With descriptors to spare again, the read goes as far as it can
    // without a bridge: the library loads, the password is not there.
    const QJsonObject after = QJsonDocument::fromJson(askToTheEnd(daemon->socketPath(), mailRead)).object();
    EXPECT_EQ(after.value(QStringLiteral("error")).toString(), QStringLiteral("halvorn-bridge not reachable"));
    EXPECT_EQ(pooledThreads(pid), threadsBefore) << "a mail read made a thread";
    EXPECT_EQ(daemon->stop(), 0);
}

// halvornd held to what it holds (none free) the moment its socket first
// answers, as another program may lower its limit then, and a request
// sent: it is answered, or refused with the reason, and the daemon lives on
// and answers the next probe once descriptors are free again. Every thread
// that takes a descriptor for its wake-up is made before the socket is
// bound: one made after it, with none left, ends the process. Started
// several times, as how far the start has got when the socket answers
// varies from run to run.
TEST(DescriptorShortage, HalvorndHeldToItsDescriptorsTheMomentItServesAnswersAndLives)
{
#if defined(TARSEL_SANITIZED_BUILD)
    // The undefined-behaviour checker's type check of a shared pointer's
    // count fails in a halvornd held to its descriptors, and ends it.
    GTEST_SKIP() << "the sanitizers' checks need descriptors the daemon is held without: it ends at a false report";
#endif
    constexpr int starts = 8;
    const ServingDaemon d = servingDaemons().at(0);
    for (int i = 0; i < starts; ++i) {
        SCOPED_TRACE("start " + std::to_string(i + 1));
        TempHome home;
        ASSERT_TRUE(home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Buy milk\n"));
        const auto daemon = launch(home, d, QStringLiteral("true"));
        ASSERT_TRUE(daemon->isReady()) << qPrintable(daemon->error());
        const qint64 pid = daemon->process().pid();
        const long hard = openFileLimits(pid).second;
        const long limit = DescriptorSlots::limitLeaving(QStringLiteral("/proc/%1/fd").arg(pid), 0);
        ASSERT_TRUE(setLimit(pid, limit));
        const QJsonObject reply = QJsonDocument::fromJson(askToTheEnd(daemon->socketPath(), d.request + '\n')).object();
        ASSERT_TRUE(setLimit(pid, hard) || !daemon->process().isRunning());
        const bool probed = succeeded(UnixSocketResult{true, askToTheEnd(daemon->socketPath(), d.request + '\n')});
        const bool running = daemon->process().isRunning();
        std::cout << "halvornd held to " << limit << " descriptors as it began to serve: "
                  << (reply.isEmpty() ? std::string("no reply")
                      : reply.value(QStringLiteral("success")).toBool()
                          ? std::string("answered")
                          : "refused: " + reply.value(QStringLiteral("error")).toString().toStdString())
                  << "; probe " << (probed ? "answered" : "not answered") << "; " << (running ? "running" : "ended") << "\n";
        ASSERT_TRUE(running) << daemon->log().right(1500).toStdString();
        ASSERT_FALSE(reply.isEmpty()) << "no reply";
        if (!reply.value(QStringLiteral("success")).toBool()) {
            EXPECT_EQ(reply.value(QStringLiteral("code")).toString(), QStringLiteral("unavailable"));
        }
        EXPECT_TRUE(probed);
        EXPECT_EQ(daemon->stop(), 0);
    }
}
