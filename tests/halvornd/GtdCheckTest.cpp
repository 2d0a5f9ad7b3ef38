// What the scan could not read is never silent: files that cannot be read
// and lines org cannot take are logged with their path, and --check lists
// and counts them beside the duplicate ids.
#include "GtdFixture.h"

#include <QFile>
#include <QProcess>

#include <unistd.h>

namespace {

class GtdCheckTest : public GtdFixture
{
protected:
    QByteArray check()
    {
        QProcess process;
        process.start(DaemonUnderTest::resourcesDir() + QStringLiteral("/halvornd"), {QStringLiteral("--check")});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0);
        return process.readAllStandardOutput();
    }
};

} // namespace

TEST_F(GtdCheckTest, UnreadableFilesAndParseWarningsAreLoggedAndCounted)
{
    // A file over the size limit (sparse: no disk used) and one whose read
    // fails even for root: a link to this process's memory file.
    QFile big(gtd("Big.org"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(65LL * 1024 * 1024));
    big.close();
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), gtd("Broken.org")));
    int unreadable = 2;
    if (::geteuid() != 0) {
        home->writeFile(QStringLiteral("Documents/GTD/Locked.org"), "* TODO Hidden\n");
        QFile::setPermissions(gtd("Locked.org"), QFileDevice::Permissions());
        ++unreadable;
    }
    home->writeFile(QStringLiteral("Documents/GTD/Odd.org"),
                    "* TODO Open drawer\n:PROPERTIES:\n:ID: t-open\n"
                    "* TODO Bad date\nSCHEDULED: <2026-13-45 Mon>\n"
                    "* TODO Fine\nSCHEDULED: <2026-03-05 Thu>\n");
    start();

    // The readable files are served; the bad lines cost only themselves.
    const QJsonArray tasks = ok(QStringLiteral("tasks")).toArray();
    QStringList titles;
    for (const QJsonValue &t : tasks)
        titles << t.toObject().value("title").toString();
    EXPECT_TRUE(titles.contains("Bad date") && titles.contains("Fine") && titles.contains("Buy milk"));
    const QByteArray log = daemon->log();
    EXPECT_TRUE(log.contains("WARN [store] cannot read " + gtd("Big.org").toUtf8() + ": larger than 64 MiB")) << log.constData();
    EXPECT_TRUE(log.contains("WARN [store] cannot read " + gtd("Broken.org").toUtf8() + ": ")) << log.constData();
    EXPECT_TRUE(log.contains(gtd("Odd.org").toUtf8() + ": line 2: property drawer without :END:")) << log.constData();
    EXPECT_TRUE(log.contains(gtd("Odd.org").toUtf8() + ": line 5: SCHEDULED timestamp not understood: <2026-13-45 Mon>"))
        << log.constData();
    ASSERT_EQ(daemon->stop(), 0);
    daemon.reset();

    const QByteArray out = check();
    EXPECT_TRUE(out.contains(QByteArray("unreadable files: ") + QByteArray::number(unreadable) + '\n')) << out.constData();
    EXPECT_TRUE(out.contains("  " + gtd("Big.org").toUtf8() + ": larger than 64 MiB\n")) << out.constData();
    EXPECT_TRUE(out.contains("  " + gtd("Broken.org").toUtf8() + ": ")) << out.constData();
    EXPECT_TRUE(out.contains("parse warnings: 2\n")) << out.constData();
    EXPECT_TRUE(out.contains("duplicate ids: 0\n")) << out.constData();
}

// A clean tree reports nothing.
TEST_F(GtdCheckTest, ACleanTreeReportsNothing)
{
    const QByteArray out = check();
    EXPECT_TRUE(out.contains("unreadable files: 0\nparse warnings: 0\nduplicate ids: 0\n")) << out.constData();
}
