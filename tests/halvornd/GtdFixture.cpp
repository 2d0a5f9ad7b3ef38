/*
 * Gives each test its own home with a small org tree and talks to a daemon over it through JSON
 * requests. SetUp() writes the files but starts nothing, so a test can add its own before calling
 * start(). The request helpers reply(), ok() and task() go through the running daemon and need
 * start() first, while read() and readNormalised() look at the files on disk.
 */
#include "GtdFixture.h"

#include <QDate>
#include <QDateTime>
#include <QJsonDocument>
#include <QRegularExpression>

namespace {

const char *const inboxOrg =
    "#+TITLE: Inbox\n"
    "* TODO Buy milk\n"
    ":PROPERTIES:\n"
    ":ID: t-milk\n"
    ":END:\n"
    "* Plain note\n"
    "* NEXT Call Ann                                                      :phone:\n"
    "SCHEDULED: <2030-01-10 Thu>\n"
    ":PROPERTIES:\n"
    ":ID: t-call\n"
    ":END:\n";

// The CLOSED stamp has the form readNormalised() searches for; it stays as written because its
// date is more than a day from today.
const char *const houseOrg =
    "#+TITLE: House\n"
    "* PROJECT Paint fence [1/2]\n"
    ":PROPERTIES:\n"
    ":ID: p-fence\n"
    ":END:\n"
    "** NEXT Buy paint\n"
    ":PROPERTIES:\n"
    ":ID: t-paint\n"
    ":END:\n"
    "** DONE Sand boards\n"
    "CLOSED: [2029-12-01 Sat 10:00]\n"
    ":PROPERTIES:\n"
    ":ID: t-sand\n"
    ":END:\n"
    "* TODO Fix door\n"
    ":PROPERTIES:\n"
    ":ID: t-door\n"
    ":END:\n";

const char *const tripOrg =
    "* PROJECT Plan trip\n"
    ":PROPERTIES:\n"
    ":ID: p-trip\n"
    ":END:\n"
    "** TODO Book hotel\n"
    "DEADLINE: <2030-02-01 Fri>\n"
    ":PROPERTIES:\n"
    ":ID: t-hotel\n"
    ":END:\n";

} // namespace

void GtdFixture::SetUp()
{
    // Local time becomes UTC for this process, including the current date readNormalised()
    // compares with.
    qputenv("TZ", "UTC");
    home = std::make_unique<TempHome>();
    writeTree();
}

void GtdFixture::TearDown()
{
    // Null when start() was not called or the test has already reset the daemon itself.
    if (daemon) {
        EXPECT_EQ(daemon->stop(), 0);
    }
    // The daemon was started on *home, so it goes before the home does.
    daemon.reset();
    home.reset();
}

void GtdFixture::writeTree()
{
    home->writeFile(QStringLiteral("Documents/GTD/Inbox.org"), inboxOrg);
    home->writeFile(QStringLiteral("Documents/GTD/Areas/Personal/house.org"), houseOrg);
    home->writeFile(QStringLiteral("Documents/GTD/Projects/trip.org"), tripOrg);
    home->writeFile(QStringLiteral("Documents/GTD/Archive.org"), "");
}

void GtdFixture::start(const QStringList &extraArgs)
{
    daemon = DaemonUnderTest::halvornd(*home, extraArgs);
    // A fatal assertion returns from start() only; the calling test runs on.
    ASSERT_TRUE(daemon->isReady()) << daemon->error().toStdString();
}

QJsonObject GtdFixture::reply(const QString &cmd, const QJsonObject &params, const QString &module)
{
    QJsonObject request{{QStringLiteral("module"), module}, {QStringLiteral("cmd"), cmd}};
    if (!params.isEmpty())
        request.insert(QStringLiteral("params"), params);
    return daemon->query(request);
}

QJsonValue GtdFixture::ok(const QString &cmd, const QJsonObject &params, const QString &module)
{
    const QJsonObject r = reply(cmd, params, module);
    // EXPECT, since ASSERT cannot be used in a function that returns a value; after a failure the
    // caller still gets a value.
    EXPECT_TRUE(r.value(QStringLiteral("success")).toBool())
        << cmd.toStdString() << ": " << QJsonDocument(r).toJson(QJsonDocument::Compact).toStdString();
    EXPECT_FALSE(r.value(QStringLiteral("data")).isNull());
    return r.value(QStringLiteral("data"));
}

QString GtdFixture::gtd(const QString &rel) const
{
    return home->filePath(QStringLiteral("Documents/GTD/") + rel);
}

QByteArray GtdFixture::read(const QString &rel) const
{
    return home->readFile(QStringLiteral("Documents/GTD/") + rel);
}

QByteArray GtdFixture::readNormalised(const QString &rel, const QString &id) const
{
    QString text = QString::fromUtf8(read(rel));
    // Matches square-bracket stamps with a time, such as [2029-12-01 Sat 10:00], but not
    // <2030-01-10 Thu>.
    static const QRegularExpression now(QStringLiteral(R"(\[\d{4}-\d\d-\d\d \w{3} \d\d:\d\d\])"));
    // One day either way is accepted below, so a stamp written at 23:59 and read after midnight
    // still becomes [NOW].
    const QDateTime current = QDateTime::currentDateTime();
    QRegularExpressionMatchIterator it = now.globalMatch(text);
    QString out;
    qsizetype last = 0;
    while (it.hasNext()) {
        const auto m = it.next();
        // Skips the bracket and takes ten characters: 2029-12-01.
        const QDate d = QDate::fromString(m.captured(0).mid(1, 10), Qt::ISODate);
        out += text.mid(last, m.capturedStart() - last);
        // Only stamps of today are "now"; fixture stamps stay as they are.
        out += qAbs(d.daysTo(current.date())) <= 1 ? QStringLiteral("[NOW]") : m.captured(0);
        last = m.capturedEnd();
    }
    // Without a match, last is still 0 and this copies the whole text.
    out += text.mid(last);
    if (!id.isEmpty())
        out.replace(id, QStringLiteral("ID"));
    return out.toUtf8();
}

QJsonObject GtdFixture::task(const QString &taskId)
{
    // Asks the daemon anew on each call, so a task fetched after a change is not an old copy; an
    // unknown id gives an empty object.
    const QJsonArray tasks = ok(QStringLiteral("tasks")).toArray();
    for (const QJsonValue &t : tasks)
        if (t.toObject().value(QStringLiteral("task_id")).toString() == taskId)
            return t.toObject();
    return {};
}
