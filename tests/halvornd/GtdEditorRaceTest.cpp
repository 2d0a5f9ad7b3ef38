// halvornd writing a file that an editor keeps saving: no save of the editor
// is ever lost, and every answer is either a success or "conflict".
#include "GtdFixture.h"

#include "support/WaitUntil.h"

#include <QFile>
#include <QJsonDocument>

#include <atomic>
#include <iostream>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {

class GtdEditorRaceTest : public GtdFixture
{
protected:
    enum class Save { Rename, InPlace };
    void raceWith(Save how);
};

// The emptying race runs for up to two minutes on a busy machine, as long as
// the rest of the races together: a suite of its own, so that each has the
// whole time a test may take.
class GtdEditorEmptyingRaceTest : public GtdFixture
{
};

QByteArray editorRead(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

} // namespace

void GtdEditorRaceTest::raceWith(Save how)
{
    start({});
    const QString path = gtd(QStringLiteral("Inbox.org"));
    const QByteArray local = QFile::encodeName(path);
    const QByteArray temp = local + ".editor~";

    // The editor re-reads the file (as an editor reverting to what is on
    // disk), adds one line at the end and saves, about a hundred times a
    // second: by writing a new file and renaming it into place, or in place
    // (truncate, then write), which leaves the file empty for a moment.
    // After three conflicts in a row it pauses until an update got through,
    // though: on a machine so busy that an update takes longer than the
    // pause between two saves, every update would find the file changed
    // under it, and none would ever be written.
    std::atomic<bool> stop{false};
    std::atomic<int> saves{0};
    std::mutex answered;
    std::condition_variable answer;
    int conflictsInARow = 0;
    std::thread editor([&] {
        while (!stop.load()) {
            {
                std::unique_lock lock(answered);
                answer.wait(lock, [&] { return stop.load() || conflictsInARow < 3; });
            }
            QByteArray text = editorRead(path);
            if (text.isEmpty())
                continue;
            text += "editor " + QByteArray::number(saves.load() + 1) + '\n';
            const bool rename = how == Save::Rename;
            const int fd = rename ? ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                                  : ::open(local.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd < 0)
                break;
            const bool whole = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
            ::close(fd);
            if (!whole || (rename && ::rename(temp.constData(), local.constData()) != 0))
                break;
            ++saves;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });

    // Until both the saves and the updates were many; the time limit only
    // keeps a daemon that never writes from holding the test up for good.
    int written = 0;
    int conflicts = 0;
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(150);
    for (int n = 0; saves.load() <= 400 || written < 10; ++n) {
        const QJsonObject r = reply(QStringLiteral("update"), {{QStringLiteral("task_id"), QStringLiteral("t-milk")},
                                                               {QStringLiteral("title"), QStringLiteral("Milk %1").arg(n)}});
        const bool success = r.value(QStringLiteral("success")).toBool();
        if (success) {
            ++written;
        } else {
            // Only a conflict (try again) is a fair answer; the editor
            // thread is still running, so stop the loop rather than return.
            EXPECT_EQ(r.value(QStringLiteral("code")).toString(), QStringLiteral("conflict"))
                << QJsonDocument(r).toJson(QJsonDocument::Compact).toStdString();
            if (r.value(QStringLiteral("code")).toString() != QStringLiteral("conflict"))
                break;
            ++conflicts;
        }
        {
            std::lock_guard lock(answered);
            conflictsInARow = success ? 0 : conflictsInARow + 1;
        }
        answer.notify_one();
        if (std::chrono::steady_clock::now() > limit)
            break;
    }
    {
        std::lock_guard lock(answered);
        stop = true;
    }
    answer.notify_one();
    editor.join();

    const QByteArray final = editorRead(path);
    int lost = 0;
    for (int n = 1; n <= saves.load(); ++n)
        if (!final.contains("\neditor " + QByteArray::number(n) + '\n')) {
            ++lost;
            ADD_FAILURE() << "lost save " << n << " of " << saves.load();
        }
    EXPECT_EQ(lost, 0) << "of " << saves.load() << " saves; " << written << " updates, " << conflicts << " conflicts";
    EXPECT_GT(saves.load(), 100);
    EXPECT_GE(written, 10);
    std::cout << "beside an editor's " << saves.load() << " saves: " << written << " updates written, " << conflicts
              << " conflicts\n";
    if (HasFailure())
        std::cout << "halvornd's log:\n" << daemon->log().constData();
}

TEST_F(GtdEditorRaceTest, AnEditorSavingManyTimesASecondLosesNoSave)
{
    raceWith(Save::Rename);
}

// Saved in place, the file is empty for a moment: an update landing then
// answers "conflict" (try again), never "not_found" for a task that exists.
TEST_F(GtdEditorRaceTest, AnEditorSavingInPlaceNeverMakesATaskMissing)
{
    raceWith(Save::InPlace);
}

// A save made by another program is in the very next reply, whether the
// editor renames a new file into place or rewrites the file in place with the
// same size (which the file's size and time may not tell apart).
TEST_F(GtdEditorRaceTest, TheRequestRightAfterASaveSeesIt)
{
    start({});
    const QByteArray local = QFile::encodeName(gtd(QStringLiteral("Inbox.org")));
    const QByteArray temp = local + ".editor~";
    const QByteArray original = read(QStringLiteral("Inbox.org"));
    for (int i = 10; i < 30; ++i) {
        const QByteArray title = "Edit " + QByteArray::number(i);
        const QByteArray text = original + "* TODO " + title + '\n';
        const bool rename = i % 4 == 0;
        const int fd = rename ? ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                              : ::open(local.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, text.constData(), size_t(text.size())), ssize_t(text.size()));
        ::close(fd);
        ASSERT_TRUE(!rename || ::rename(temp.constData(), local.constData()) == 0);
        bool seen = false;
        for (const QJsonValue &t : ok(QStringLiteral("tasks")).toArray())
            seen = seen || t.toObject().value(QStringLiteral("title")).toString() == QString::fromUtf8(title);
        EXPECT_TRUE(seen) << title.constData() << (rename ? " (renamed into place)" : " (saved in place)");
    }
}

// Refiles into a project whose file an editor keeps saving in place (the file
// is empty for a moment each time): every answer is a success or "conflict",
// never "not found" for the project, which exists all along.
TEST_F(GtdEditorRaceTest, ADestinationBeingSavedInPlaceIsNeverMissing)
{
    QByteArray inbox = read(QStringLiteral("Inbox.org"));
    for (int n = 0; n < 40; ++n)
        inbox += "* TODO Task " + QByteArray::number(n) + "\n:PROPERTIES:\n:ID: t-" + QByteArray::number(n) + "\n:END:\n";
    home->writeFile(QStringLiteral("Documents/GTD/Inbox.org"), inbox);
    start({});
    const QByteArray local = QFile::encodeName(gtd(QStringLiteral("Projects/trip.org")));
    std::atomic<bool> stop{false};
    std::atomic<int> saves{0};
    std::thread editor([&] {
        while (!stop.load()) {
            QByteArray text = editorRead(QString::fromLocal8Bit(local));
            if (text.isEmpty())
                continue;
            text += "editor " + QByteArray::number(saves.load() + 1) + '\n';
            const int fd = ::open(local.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd < 0)
                break;
            const bool whole = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
            ::close(fd);
            if (!whole)
                break;
            ++saves;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    int moved = 0, conflicts = 0, missing = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    for (int n = 0; std::chrono::steady_clock::now() < until || n < 40; ++n) {
        const QJsonObject r = reply(QStringLiteral("refile_task"), {{QStringLiteral("task_id"), QStringLiteral("t-%1").arg(n % 40)},
                                                                    {QStringLiteral("project_id"), QStringLiteral("p-trip")}});
        const QString code = r.value(QStringLiteral("code")).toString();
        if (r.value(QStringLiteral("success")).toBool())
            ++moved;
        else if (code == QLatin1String("conflict"))
            ++conflicts;
        else if (r.value(QStringLiteral("error")).toString().startsWith(QLatin1String("Project not found")))
            ++missing;
        if (std::chrono::steady_clock::now() > until + std::chrono::seconds(60))
            break;
    }
    stop = true;
    editor.join();
    std::cout << "refiles into a file saved in place: " << moved << " moved, " << conflicts << " conflicts, " << missing
              << " 'Project not found'; " << saves.load() << " editor saves\n";
    EXPECT_EQ(missing, 0);
    EXPECT_GT(saves.load(), 10);
}

// A program that found the file under its name before halvornd replaced it
// and rewrites it only afterwards writes into the removed file: its bytes are
// kept beside the file, and halvornd's own log says where (not only the
// system log, which a desktop may not keep).
TEST_F(GtdEditorRaceTest, ASaveKeptBesideTheFileIsInTheDaemonsOwnLog)
{
    start({});
    const QByteArray path = QFile::encodeName(gtd(QStringLiteral("Inbox.org")));
    const int found = ::open(path.constData(), O_PATH | O_CLOEXEC);
    ASSERT_GE(found, 0);
    ok(QStringLiteral("update"), {{QStringLiteral("task_id"), QStringLiteral("t-milk")}, {QStringLiteral("title"), QStringLiteral("Oat milk")}});
    const QByteArray late = "/proc/self/fd/" + QByteArray::number(found);
    const int fd = ::open(late.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    const QByteArray theirs = "* TODO Written late\n";
    ASSERT_EQ(::write(fd, theirs.constData(), size_t(theirs.size())), ssize_t(theirs.size()));
    ::close(fd);
    ::close(found);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!daemon->log().contains("Inbox.org.late-write-") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(daemon->log().contains("Inbox.org.late-write-")) << daemon->log().constData();
}

// An editor that saves in place leaves the file empty from its truncation to
// its write, and empty again at its next save. Looks at the file taken one
// after the other (its size and time, whether someone is writing it, its
// bytes) can each fall in another of those moments and each match the empty
// bytes read in one of them. The task's two versions have the same length;
// the files after the inbox stretch the time between the first look at it
// and the last. Every answer is a success or "conflict", never "not found".
TEST_F(GtdEditorEmptyingRaceTest, AnEditorEmptyingTheFileAtEachSaveNeverMakesATaskMissing)
{
    for (int n = 0; n < 80; ++n)
        home->writeFile(QStringLiteral("Documents/GTD/Projects/p%1.org").arg(n, 2, 10, QLatin1Char('0')),
                        "* TODO Item " + QByteArray::number(n) + '\n');
    start({});
    const QByteArray local = QFile::encodeName(gtd(QStringLiteral("Inbox.org")));
    const QByteArray milk = "* TODO Buy milk\n:PROPERTIES:\n:ID: t-milk\n:END:\n";
    const QByteArray call = "* NEXT Call Ann\n:PROPERTIES:\n:ID: t-call\n:END:\n";
    const QByteArray versions[2] = {"#+TITLE: Inbox\n" + milk + call, "#+TITLE: Inbox\n" + call + milk};
    std::atomic<bool> stop{false};
    std::atomic<bool> editorEnded{false};
    std::atomic<int> saves{0};
    std::thread editor([&] {
        while (!stop.load()) {
            const QByteArray &text = versions[saves.load() % 2];
            const int fd = ::open(local.constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            if (fd < 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const bool whole = ::write(fd, text.constData(), size_t(text.size())) == ssize_t(text.size());
            ::close(fd);
            if (!whole)
                break;
            ++saves;
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        editorEnded = true;
    });
    // The race runs however slowly the machine lets it: every update is
    // followed by at least one save before the next, so a crowded machine
    // that gives the editor few turns makes the case longer, not blind. At
    // least a hundred updates; then up to 1500, for as long as two minutes.
    int written = 0, conflicts = 0, missing = 0, updates = 0;
    bool editorStalled = false;
    const auto started = std::chrono::steady_clock::now();
    for (; missing < 5 && !editorStalled
           && (updates < 100 || (updates < 1500 && std::chrono::steady_clock::now() - started < std::chrono::seconds(120)));
         ++updates) {
        const int savesBefore = saves.load();
        const QJsonObject r = reply(QStringLiteral("update"), {{QStringLiteral("task_id"), QStringLiteral("t-milk")},
                                                               {QStringLiteral("title"), QStringLiteral("Milk %1").arg(updates % 2)}});
        const QString code = r.value(QStringLiteral("code")).toString();
        if (r.value(QStringLiteral("success")).toBool()) {
            ++written;
        } else if (code == QLatin1String("conflict")) {
            ++conflicts;
        } else {
            ++missing;
            ADD_FAILURE() << QJsonDocument(r).toJson(QJsonDocument::Compact).toStdString();
        }
        editorStalled = !waitUntil([&] { return saves.load() > savesBefore || editorEnded.load(); }, DaemonUnderTest::hangLimit)
            || editorEnded.load();
    }
    stop = true;
    editor.join();
    std::cout << "beside " << saves.load() << " saves emptying the file: " << updates << " updates, " << written
              << " written, " << conflicts << " conflicts, " << missing << " not found\n";
    EXPECT_FALSE(editorStalled) << "the editor " << (editorEnded.load() ? "could not save" : "made no save") << " after "
                                << saves.load() << " saves";
    EXPECT_EQ(missing, 0);
    EXPECT_GE(saves.load(), 100);
}
