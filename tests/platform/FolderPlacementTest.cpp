#include "platform/FolderPlacement.h"
#include "support/OrdinaryUser.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using Kind = FolderPlacement::Kind;

// Where a folder may stand, for each kind of place: the nearest existing
// parent is the one named, however deep the missing part goes, and a file on
// the way stops it.
TEST(FolderPlacement, NamesWhatStandsAtThePathOrItsNearestParent)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path();
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("GTD/Areas")));
    QFile file(root + QStringLiteral("/notes.txt"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    struct Case
    {
        const char *relative;
        Kind kind;
        const char *parent; // relative to the folder, "" for none
    };
    const Case cases[] = {
        {"GTD", Kind::existingFolder, ""},
        {"GTD/Areas", Kind::existingFolder, ""},
        {"notes.txt", Kind::notAFolder, ""},
        {"New", Kind::creatable, "."},
        {"GTD/Areas/Work/Projects", Kind::creatable, "GTD/Areas"},
        {"notes.txt/GTD", Kind::parentNotAFolder, "notes.txt"},
        {"notes.txt/a/b", Kind::parentNotAFolder, "notes.txt"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.relative);
        const FolderPlacement placement = FolderPlacement::of(QDir::cleanPath(root + u'/' + QLatin1String(c.relative)));
        EXPECT_EQ(placement.kind, c.kind);
        const QString parent = *c.parent ? QDir::cleanPath(root + u'/' + QLatin1String(c.parent)) : QString();
        EXPECT_EQ(placement.parent, parent);
    }
}

// A missing folder under a folder we may not write to cannot be created
// (root may write anywhere, so the case runs as an ordinary user).
TEST(FolderPlacement, AMissingFolderUnderAReadOnlyParentIsRefused)
{
    OrdinaryUser::run([] {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString locked = dir.path() + QStringLiteral("/locked");
        ASSERT_TRUE(QDir().mkdir(locked));
        ASSERT_EQ(::chmod(QFile::encodeName(locked).constData(), 0500), 0);
        const FolderPlacement placement = FolderPlacement::of(locked + QStringLiteral("/GTD/Inbox"));
        EXPECT_EQ(placement.kind, Kind::parentNotWritable);
        EXPECT_EQ(placement.parent, locked);
        EXPECT_FALSE(FolderPlacement::mayWriteInto(locked));
        ::chmod(QFile::encodeName(locked).constData(), 0700);
    });
}
