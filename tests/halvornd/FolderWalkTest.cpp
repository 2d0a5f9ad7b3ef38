// What every walk over a GTD root sees: hidden names, editor backups and
// temporaries are left out, links are followed once, and what a link leads
// to outside the root is marked as such; a walk with a memory of the last
// one sees the same.
#include "halvornd/store/FolderWalk.h"
#include "halvornd/store/WalkMemory.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

void put(const QString &path)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("* TODO x\n");
}

void link(const QString &target, const QString &path)
{
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(path).constData()), 0) << path.toStdString();
}

} // namespace

TEST(FolderWalk, FollowsLinksOnceAndLeavesHiddenNamesOut)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path() + QStringLiteral("/GTD");
    const QString away = tmp.path() + QStringLiteral("/away");
    for (const char *rel : {"Inbox.org", "Areas/Work/a.org", "Areas/Work/notes.txt", ".hidden.org", ".git/x.org",
                            "Areas/.Inbox.org.halvorn-123-1.tmp", "backup.org~", "#autosave.org#", "Archive/old.org"})
        put(root + QLatin1Char('/') + QLatin1String(rel));
    put(away + QStringLiteral("/garden.org"));
    put(tmp.path() + QStringLiteral("/single.org"));
    link(root + QStringLiteral("/Areas/Work"), root + QStringLiteral("/Areas/A-work"));        // inside, seen already
    link(away, root + QStringLiteral("/Areas/Garden"));                                       // a folder outside
    link(root, root + QStringLiteral("/Areas/Work/loop"));                                    // a loop
    link(tmp.path() + QStringLiteral("/single.org"), root + QStringLiteral("/single.org"));   // a file outside
    link(root + QStringLiteral("/Inbox.org"), root + QStringLiteral("/Same.org"));            // a file inside
    link(tmp.path() + QStringLiteral("/none"), root + QStringLiteral("/dangling.org"));       // leads nowhere
    link(root + QStringLiteral("/.git"), root + QStringLiteral("/Areas/git"));                // a hidden folder by another name

    struct Seen
    {
        QString rel;
        bool outside;
        bool operator==(const Seen &o) const { return rel == o.rel && outside == o.outside; }
    };
    std::vector<Seen> folders, files;
    FolderWalk(root + QLatin1Char('/')).run(
        [&](const FolderWalk::Item &f) {
            folders.push_back({f.rel, f.outsideRoot});
            EXPECT_EQ(f.path, f.rel.isEmpty() ? root : root + QLatin1Char('/') + f.rel);
            return f.rel != QLatin1String("Archive");
        },
        [&](const FolderWalk::Item &f) {
            files.push_back({f.rel, f.outsideRoot});
            EXPECT_EQ(f.path, root + QLatin1Char('/') + f.rel);
            EXPECT_EQ(f.size, 9);
        });

    // The real tree first, depth first in byte order; then the linked folders not seen yet.
    const std::vector<Seen> wantFolders = {{"", false}, {"Archive", false}, {"Areas", false}, {"Areas/Work", false},
                                           {"Areas/Garden", true}, {"Areas/git", false}};
    const std::vector<Seen> wantFiles = {{"Areas/Work/a.org", false}, {"Areas/Work/notes.txt", false},
                                         {"Inbox.org", false}, {"Same.org", false}, {"single.org", true},
                                         {"Areas/Garden/garden.org", true}, {"Areas/git/x.org", false}};
    auto show = [](const std::vector<Seen> &v) {
        std::string s;
        for (const Seen &x : v)
            s += x.rel.toStdString() + (x.outside ? " (outside)" : "") + "; ";
        return s;
    };
    EXPECT_TRUE(folders == wantFolders) << show(folders);
    EXPECT_TRUE(files == wantFiles) << show(files);
}

TEST(FolderWalk, SkippedNames)
{
    for (const char *name : {".hidden", ".#Inbox.org", ".Inbox.org.halvorn-1-2.tmp", "Inbox.org~", "#Inbox.org#"})
        EXPECT_TRUE(FolderWalk::isSkippedName(QString::fromLatin1(name))) << name;
    for (const char *name : {"Inbox.org", "#", "a#b.org", "notes~old.org"})
        EXPECT_FALSE(FolderWalk::isSkippedName(QString::fromLatin1(name))) << name;
}

TEST(FolderWalk, AMissingRootIsAnEmptyWalk)
{
    int calls = 0;
    FolderWalk(QStringLiteral("/nonexistent/GTD")).run([&](const FolderWalk::Item &) { return ++calls > 0; },
                                                       [&](const FolderWalk::Item &) { ++calls; });
    EXPECT_EQ(calls, 0);
}

namespace {

struct Walked
{
    std::vector<std::pair<QString, bool>> folders; // rel, outside the root
    std::vector<std::pair<QString, bool>> orgFiles;
};

Walked walk(const QString &root, WalkMemory *memory)
{
    Walked out;
    FolderWalk(root).run(
        [&](const FolderWalk::Item &f) {
            out.folders.emplace_back(f.rel, f.outsideRoot);
            return true;
        },
        [&](const FolderWalk::Item &f) {
            if (f.rel.endsWith(QLatin1String(".org")))
                out.orgFiles.emplace_back(f.rel, f.outsideRoot);
        },
        memory);
    return out;
}

std::string show(const std::vector<std::pair<QString, bool>> &v)
{
    std::string s;
    for (const auto &[rel, outside] : v)
        s += rel.toStdString() + (outside ? " (outside)" : "") + "; ";
    return s;
}

} // namespace

// A walk with a memory lists again only the folders that changed since the
// last one (a file added or removed, a new folder, what a link leads to),
// and finds what a walk listing everything finds: the same folders and org
// files in the same order, links that lead nowhere yet followed once they
// lead somewhere, and the same folders and files left out (pseudo file
// systems, folders holding the root, FIFOs).
TEST(FolderWalk, AWalkFromMemoryFindsWhatAFullWalkFinds)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QString root = tmp.path() + QStringLiteral("/GTD");
    const QString away = tmp.path() + QStringLiteral("/away");
    for (const char *rel : {"Inbox.org", "Areas/Work/a.org", "Areas/Work/notes.txt", "Areas/Deep/x/y/z.org"})
        put(root + QLatin1Char('/') + QLatin1String(rel));
    put(away + QStringLiteral("/garden.org"));
    link(away, root + QStringLiteral("/Areas/Garden"));
    link(tmp.path() + QStringLiteral("/later"), root + QStringLiteral("/Later")); // leads nowhere yet
    link(tmp.path(), root + QStringLiteral("/Up"));                                // holds the root
    link(QStringLiteral("/proc"), root + QStringLiteral("/Proc"));
    link(root, root + QStringLiteral("/Areas/Work/loop"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/pipe.org")).constData(), 0600), 0);

    WalkMemory memory([](const QString &name) { return name.endsWith(QLatin1String(".org")); });
    const auto same = [&](const char *when) {
        SCOPED_TRACE(when);
        const Walked full = walk(root, nullptr);
        const Walked remembered = walk(root, &memory);
        EXPECT_TRUE(remembered.folders == full.folders) << show(remembered.folders) << "\nwant " << show(full.folders);
        EXPECT_TRUE(remembered.orgFiles == full.orgFiles) << show(remembered.orgFiles) << "\nwant "
                                                          << show(full.orgFiles);
        return remembered.folders.size();
    };
    const qsizetype folders = qsizetype(same("first walk"));
    EXPECT_EQ(memory.listed(), folders);
    EXPECT_EQ(folders, 7); // the root, Areas, Deep, x, y, Work and Garden
    // Folders changed within a tick of their listing are listed again: walk
    // until the memory trusts them all.
    const auto trusted = [&] {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (walk(root, &memory); memory.listed() > 0 && std::chrono::steady_clock::now() < until; walk(root, &memory))
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return memory.listed() == 0 && memory.unchanged();
    };
    ASSERT_TRUE(trusted());
    EXPECT_EQ(memory.recalled(), folders);

    // Each change alone: the memory sees that a walk is needed, and the walk
    // lists only the folders it names.
    const QString work = root + QStringLiteral("/Areas/Work");
    struct Change
    {
        const char *what;
        std::function<void()> make;
        qsizetype listed;
    };
    const std::vector<Change> changes = {
        {"a file added deep down", [&] { put(root + QStringLiteral("/Areas/Deep/x/y/new.org")); }, 1},
        {"a file removed", [&] { ASSERT_TRUE(QFile::remove(work + QStringLiteral("/a.org"))); }, 1},
        {"a new folder in a new folder", [&] { put(root + QStringLiteral("/Areas/Fresh/sub/f.org")); }, 3},
        {"a link that led nowhere leads to a folder", [&] { put(tmp.path() + QStringLiteral("/later/later.org")); }, 1},
        {"a file added behind a link", [&] { put(away + QStringLiteral("/more.org")); }, 1},
        {"links to a sibling link that leads nowhere",
         [&] {
             link(QStringLiteral("out"), work + QStringLiteral("/hop"));
             link(tmp.path() + QStringLiteral("/outdir"), work + QStringLiteral("/out"));
         },
         1},
        {"which now leads to a folder", [&] { put(tmp.path() + QStringLiteral("/outdir/o.org")); }, 1},
        {"a link to a file, whose file becomes a folder",
         [&] {
             put(tmp.path() + QStringLiteral("/ext"));
             link(tmp.path() + QStringLiteral("/ext"), work + QStringLiteral("/ext"));
         },
         1},
        {"(that file becomes a folder)",
         [&] {
             ASSERT_TRUE(QFile::remove(tmp.path() + QStringLiteral("/ext")));
             put(tmp.path() + QStringLiteral("/ext/e.org"));
         },
         1},
    };
    for (const Change &change : changes) {
        SCOPED_TRACE(change.what);
        change.make();
        EXPECT_FALSE(memory.unchanged());
        same(change.what);
        EXPECT_EQ(memory.listed(), change.listed);
        ASSERT_TRUE(trusted());
    }
    const Walked last = walk(root, nullptr);
    for (const char *rel : {"Areas/Work/hop/o.org", "Areas/Work/ext/e.org", "Later/later.org", "Areas/Fresh/sub/f.org"})
        EXPECT_TRUE(std::any_of(last.orgFiles.begin(), last.orgFiles.end(),
                                [rel](const auto &seen) { return seen.first == QLatin1String(rel); }))
            << rel << ": " << show(last.orgFiles);
}
