// What every walk over a GTD root sees: hidden names, editor backups and
// temporaries are left out, links are followed once, and what a link leads
// to outside the root is marked as such.
#include "halvornd/store/FolderWalk.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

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
