// Loading a file costs the same for every heading at any depth: an entry
// finds the entry and the project above it without walking up its chain of
// headings (and an update of one heading hashes the file once, below). Two
// chains of the same depth and the same bytes, one of waiting tasks (nothing
// above an entry stops such a walk) and one of projects (the parent stops
// it), take about the same processor time to load.
#include "halvornd/gtd/EntryEditor.h"
#include "halvornd/gtd/GtdArchive.h"
#include "halvornd/gtd/GtdChanges.h"
#include "halvornd/org/OrgDocument.h"
#include "halvornd/server/Params.h"
#include "halvornd/store/FileLoader.h"
#include "halvornd/store/GtdSettings.h"
#include "halvornd/store/GtdStore.h"
#include "platform/SafeFileWriter.h"
#include "platform/Sha256.h"
#include "support/TempHome.h"
#include "support/ThreadSyscall.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <ctime>
#include <iostream>
#include <memory>
#include <thread>

#include <sys/syscall.h>
#include <unistd.h>

namespace {

QByteArray chain(int depth, const char *keyword)
{
    QByteArray bytes;
    for (int level = 1; level <= depth; ++level)
        bytes += QByteArray(level, '*') + ' ' + keyword + " h" + QByteArray::number(level) + "\n:PROPERTIES:\n:ID: d"
            + QByteArray::number(level) + "\n:END:\n";
    return bytes;
}

double threadSeconds()
{
    timespec ts {};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// Loads `bytes` once: the processor time it took and the loaded entries.
double loadSeconds(const QByteArray &bytes, const GtdSettings &settings, qsizetype *entries)
{
    FileLoader::Source src;
    src.path = QStringLiteral("/nowhere/GTD/deep.org");
    src.relPath = QStringLiteral("deep.org");
    src.bytes = bytes;
    const double start = threadSeconds();
    const auto snap = FileLoader::load(src, settings, nullptr);
    const double seconds = threadSeconds() - start;
    *entries = snap->entries.size();
    return seconds;
}

// A store over one file in a temporary home: a chain of TODO headings
// `depth` deep, each with an ID (d1 at the top).
struct DeepChainStore
{
    explicit DeepChainStore(int depth)
        : bytes(chain(depth, "TODO"))
    {
        qputenv("TZ", "UTC");
        written = home.writeFile(QStringLiteral("GTD/deep.org"), bytes);
        settings.workspaces.append(Workspace{QStringLiteral("default"), home.filePath(QStringLiteral("GTD"))});
        store = std::make_unique<GtdStore>(settings);
        store->scanAll();
    }
    QByteArray onDisk() const { return home.readFile(QStringLiteral("GTD/deep.org")); }

    TempHome home;
    const QByteArray bytes;
    bool written = false;
    GtdSettings settings;
    std::unique_ptr<GtdStore> store;
};

} // namespace

TEST(DepthScale, AnEntryCostsTheSameAtAnyDepth)
{
    GtdSettings settings;
    settings.workspaces.append(Workspace{QStringLiteral("default"), QStringLiteral("/nowhere/GTD")});
    constexpr int depth = 6000;
    // "WAITING" and "PROJECT" are equally long: the same bytes to read.
    const QByteArray tasks = chain(depth, "WAITING");
    const QByteArray projects = chain(depth, "PROJECT");
    ASSERT_EQ(tasks.size(), projects.size());
    qsizetype taskEntries = 0;
    qsizetype projectEntries = 0;
    // The least of several loads of each, taken in turns, so that a busy
    // machine (caches and memory shared with other work) weighs on both
    // alike; a walk up the chain from every entry costs several times the
    // load itself at this depth.
    double taskSeconds = 1e9;
    double projectSeconds = 1e9;
    for (int round = 0; round < 7; ++round) {
        taskSeconds = std::min(taskSeconds, loadSeconds(tasks, settings, &taskEntries));
        projectSeconds = std::min(projectSeconds, loadSeconds(projects, settings, &projectEntries));
    }
    EXPECT_EQ(taskEntries, depth);
    EXPECT_EQ(projectEntries, depth);
    std::cout << "a " << depth << "-deep chain (" << tasks.size() / 1024 / 1024 << " MiB) loads in " << taskSeconds
              << " s of processor time as tasks, " << projectSeconds << " s as projects\n";
    EXPECT_LT(taskSeconds, projectSeconds * 1.5);
}

// An update of one heading has the file hashed once, for the fingerprint of
// what was written, wherever the heading lies: the file is checked against
// the bytes halvornd holds by comparing, not hashing (when the entry is
// found, before the replace, and when the replaced file is looked at for
// late writes), and the other entries keep their hashes while their text is
// the same. On a file of 50 MB each further pass costs a tenth of a second
// and a fresh copy of the file in memory. The file is parsed once too: the
// store takes the document the edit made, and a refresh of the store that
// starts while the file is being replaced (the watcher reports the write as
// it is made) leaves the file for the store to take instead of finding it
// changed and reading and parsing it again.
TEST(DepthScale, AnUpdateHashesAndParsesTheFileOnce)
{
    DeepChainStore deep(1500);
    ASSERT_TRUE(deep.written);
    const QByteArray &bytes = deep.bytes;
    GtdStore &store = *deep.store;
    GtdChanges changes(store);
    // A refresh on a thread of its own, started once the file is replaced:
    // the write goes on when it has run or waits for the store.
    // The refresh thread's marks live as long as the test: the thread sets
    // `done` after the hook has returned when it waited for the store.
    std::thread refresh;
    std::atomic<pid_t> tid{0};
    std::atomic<bool> done{false};
    changes.writer().afterReplaced = [&] {
        tid = 0;
        done = false;
        refresh = std::thread([&store, &tid, &done] {
            tid = ::gettid();
            store.upToDateModel(0);
            done = true;
        });
        while (tid == 0)
            std::this_thread::yield();
        while (!done && !ThreadSyscall::waitUntilBlockedIn(tid, {SYS_futex}, std::chrono::milliseconds(100)))
            ;
    };

    struct Case
    {
        const char *id;
        QByteArray title;
    };
    QByteArray expected = bytes;
    for (const Case &c : {Case{"d1500", "deepest"}, Case{"d1", "shallowest"}, Case{"d750", "between"}}) {
        SCOPED_TRACE(c.id);
        const QByteArray level = QByteArray(c.id).mid(1);
        const QByteArray old = " TODO h" + level + "\n:PROPERTIES:\n:ID: " + c.id + '\n';
        const QByteArray now = " TODO " + c.title + "\n:PROPERTIES:\n:ID: " + c.id + '\n';
        ASSERT_EQ(expected.count(old), 1);
        expected.replace(old, now);
        SafeFileWriter::settleLateWrites();
        const quint64 before = Sha256::bytesDigested();
        const quint64 parsedBefore = OrgDocument::bytesParsed();
        const QJsonObject reply = changes.update(
            Params(QJsonObject{{QStringLiteral("task_id"), QLatin1String(c.id)}, {QStringLiteral("title"), QString::fromUtf8(c.title)}}));
        ASSERT_TRUE(refresh.joinable());
        refresh.join();
        SafeFileWriter::settleLateWrites();
        const quint64 digested = Sha256::bytesDigested() - before;
        const quint64 parsed = OrgDocument::bytesParsed() - parsedBefore;
        EXPECT_TRUE(reply.value(QStringLiteral("changed")).toBool());
        // Every byte outside the title is kept.
        EXPECT_EQ(deep.onDisk(), expected);
        std::cout << c.id << ": " << digested << " bytes hashed and " << parsed << " parsed for a file of "
                  << expected.size() << '\n';
        EXPECT_LT(double(digested), 1.5 * double(expected.size()));
        EXPECT_LT(double(parsed), 1.5 * double(expected.size()));
    }
}

// Setting several properties of one entry gives the bytes that setting them
// one after the other gives, with the whole file parsed once instead of
// once for each: new drawers, aligned drawers, keys removed (the whole
// drawer with the last, then made again), CRLF files, an entry at the end
// of a file without a final newline, values cleaned or left as they are.
TEST(DepthScale, PropertiesOfAnEntryAreSetWithOneParseOfTheFile)
{
    using Properties = QList<QPair<QString, std::optional<QString>>>;
    const QByteArray filler = chain(200, "TODO");
    struct Case
    {
        const char *name;
        QByteArray bytes;
        int heading;
        Properties properties;
    };
    const Properties archive = {{QStringLiteral("ID"), QStringLiteral("new-id")},
                                {QStringLiteral("ARCHIVE_TIME"), QStringLiteral("2026-03-05 Thu 10:00")},
                                {QStringLiteral("ARCHIVE_OLPATH"), QStringLiteral("h1/h2")},
                                {QStringLiteral("ARCHIVE_TODO"), QStringLiteral("TODO")},
                                {QStringLiteral("ARCHIVE_AREA"), QString()},
                                {QStringLiteral("ARCHIVE_BY"), QStringLiteral("halvornd")}};
    const Case cases[] = {
        {"a drawer of its own", filler, 2, archive},
        {"no drawer yet, others indented", "* A\n  :PROPERTIES:\n  :X: 1\n  :END:\n* B\nbody\n* C\n", 1, archive},
        {"an aligned drawer", "* A\n:PROPERTIES:\n:ID:          a\n:CATEGORY:    c\n:END:\n* B\n", 0, archive},
        {"every key taken, then one set", "* A\n  :PROPERTIES:\n  :X: 1\n  :Y: 2\n  :END:\nbody\n* B\n", 0,
         {{QStringLiteral("X"), std::nullopt}, {QStringLiteral("Y"), QString()}, {QStringLiteral("Z"), QStringLiteral("3")}}},
        {"CRLF", "* A\r\n:PROPERTIES:\r\n:X: 1\r\n:END:\r\n* B\r\n", 1, archive},
        {"the last entry without a newline", "* A\n* B", 1, archive},
        {"a value cleaned and one unchanged", "* A\n:PROPERTIES:\n:X: same\n:END:\n", 0,
         {{QStringLiteral("X"), QStringLiteral("same")}, {QStringLiteral("Y"), QStringLiteral("two\nlines")}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OrgDocument doc(c.bytes);
        EntryEditor oneByOne(doc, c.heading);
        for (const auto &[key, value] : c.properties)
            oneByOne.setProperty(key, value);
        EntryEditor together(doc, c.heading);
        const quint64 before = OrgDocument::bytesParsed();
        together.setProperties(c.properties);
        const quint64 parsed = OrgDocument::bytesParsed() - before;
        EXPECT_EQ(together.document().bytes(), oneByOne.document().bytes());
        EXPECT_NE(together.document().bytes(), doc.bytes());
        if (c.bytes.size() > 10000) {
            EXPECT_LT(double(parsed), 1.5 * double(c.bytes.size())) << parsed;
        }
    }
}

// An archive of the second heading of a long chain (the rest of the chain
// goes with it) parses the file a few times, not once for each property it
// writes.
TEST(DepthScale, AnArchiveParsesTheFileAFewTimes)
{
    DeepChainStore deep(1500);
    ASSERT_TRUE(deep.written);
    const QByteArray &bytes = deep.bytes;
    GtdArchive archive(*deep.store);
    const quint64 before = OrgDocument::bytesParsed();
    const QJsonObject reply = archive.archive(Params(QJsonObject{{QStringLiteral("task_id"), QStringLiteral("d2")}}));
    SafeFileWriter::settleLateWrites();
    const quint64 parsed = OrgDocument::bytesParsed() - before;
    EXPECT_TRUE(reply.value(QStringLiteral("archived")).toBool());
    EXPECT_EQ(deep.onDisk(), bytes.left(bytes.indexOf("** TODO h2\n")));
    std::cout << parsed << " bytes parsed to archive from a file of " << bytes.size() << '\n';
    EXPECT_LT(double(parsed), 7.0 * double(bytes.size()));
}
