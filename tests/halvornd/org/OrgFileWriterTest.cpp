/*
 * Exercises OrgFileWriter on real files, with a fresh temporary directory for each test. The usual
 * path is to put a file on disk, read it for its bytes and fingerprint, perhaps disturb it, then
 * hand that fingerprint to write and compare the returned result with what the disk now holds. The
 * fingerprint ties a write to an earlier read, so it has to be taken before the disturbance.
 * Directory listings catch stray files that comparing bytes would miss.
 */
#include "halvornd/org/OrgFileWriter.h"
#include "support/OrdinaryUser.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Truncates and rewrites in place, so an existing file keeps its inode. The bytes are flushed when
// f is destroyed, so callers can read or stat the path at once. A failed ASSERT leaves this
// function but not the calling test.
void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// A file that can't be opened yields a marker instead of an empty array, so a missing file can't
// pass for an empty one.
QByteArray get(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

// Only the named files, no temporary leftovers.
QStringList entries(const QString &dir)
{
    // Hidden is needed because a leftover temporary may be a dot file. Sorting by name lets
    // callers compare with a fixed list.
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

using R = OrgFileWriter::Result;

} // namespace

TEST(OrgFileWriter, ReplacesAtomicallyKeepingTheMode)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Inbox.org");
    put(path, "* TODO a\n");
    // 0640 differs from both a private temporary file (0600) and a file made under the common
    // umask 022 (0644), so a match below points to a mode carried over from the old file.
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
    const auto read = OrgFileWriter::read(path);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(read.bytes, QByteArray("* TODO a\n"));
    const quint64 inode = read.fingerprint.inode;

    OrgFileFingerprint after;
    QString error;
    EXPECT_EQ(OrgFileWriter::write(path, read.fingerprint, "* DONE a\n", &after, &error), R::Written) << error.toStdString();
    EXPECT_EQ(get(path), QByteArray("* DONE a\n"));
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_NE(after.inode, inode); // a new file was renamed into place
    EXPECT_EQ(after.sha256, OrgFileWriter::hash("* DONE a\n"));
    EXPECT_EQ(entries(dir.path()), QStringList({"Inbox.org"}));

    // The fingerprint it returned is good for the next write.
    EXPECT_EQ(OrgFileWriter::write(path, after, "* DONE b\n"), R::Written);
}

TEST(OrgFileWriter, RefusesToOverwriteAFileChangedBehindItsBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Tasks.org");
    put(path, "* TODO a\n");
    const auto read = OrgFileWriter::read(path);
    put(path, "* TODO a\n* TODO typed by the user\n"); // the user saves meanwhile
    EXPECT_EQ(OrgFileWriter::write(path, read.fingerprint, "* DONE a\n"), R::Changed);
    EXPECT_EQ(get(path), QByteArray("* TODO a\n* TODO typed by the user\n"));
    EXPECT_EQ(entries(dir.path()), QStringList({"Tasks.org"}));

    // Same size, same second: only the content hash can tell.
    const auto again = OrgFileWriter::read(path);
    QByteArray same = again.bytes;
    same[3] = 'X';
    put(path, same);
    EXPECT_EQ(OrgFileWriter::write(path, again.fingerprint, "new\n"), R::Changed);
    EXPECT_EQ(get(path), same);

    // Deleted meanwhile.
    const auto third = OrgFileWriter::read(path);
    QFile::remove(path);
    // The fingerprint describes an existing file, so an absent one is a mismatch too, and write
    // must not bring the file back.
    EXPECT_EQ(OrgFileWriter::write(path, third.fingerprint, "new\n"), R::Changed);
    EXPECT_FALSE(QFile::exists(path));
}

TEST(OrgFileWriter, TouchedButSameContentIsWrittenAndNoOpIsNot)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a.org");
    put(path, "* A\n");
    const auto read = OrgFileWriter::read(path);
    // Rewrite the same bytes: stat changes, content does not.
    QFile::remove(path);
    put(path, "* A\n");
    // The file may have another inode and time by now; the matching content hash is what lets the
    // write through.
    EXPECT_EQ(OrgFileWriter::write(path, read.fingerprint, "* B\n"), R::Written);
    EXPECT_EQ(get(path), QByteArray("* B\n"));

    const auto now = OrgFileWriter::read(path);
    EXPECT_EQ(OrgFileWriter::write(path, now.fingerprint, "* B\n"), R::Unchanged);
    EXPECT_TRUE(OrgFileWriter::stat(path).sameStat(now.fingerprint)); // not even touched
}

TEST(OrgFileWriter, WritesThroughASymbolicLink)
{
    QTemporaryDir dir;
    QDir(dir.path()).mkdir("real");
    const QString target = dir.filePath("real/Projects.org");
    const QString link = dir.filePath("Projects.org");
    put(target, "* A\n");
    ASSERT_TRUE(QFile::link(target, link));
    const auto read = OrgFileWriter::read(link);
    EXPECT_EQ(OrgFileWriter::write(link, read.fingerprint, "* B\n"), R::Written);
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(get(target), QByteArray("* B\n"));
    // The target's folder is the one to list, as a temporary file left beside the target would
    // show up here.
    EXPECT_EQ(entries(dir.filePath("real")), QStringList({"Projects.org"}));
}

TEST(OrgFileWriter, CreateNeverReplaces)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("new.org");
    OrgFileFingerprint fp;
    EXPECT_EQ(OrgFileWriter::create(path, "* New\n", &fp), R::Written);
    EXPECT_EQ(get(path), QByteArray("* New\n"));
    EXPECT_TRUE(fp.exists);
    EXPECT_EQ(OrgFileWriter::create(path, "* Other\n"), R::Exists);
    EXPECT_EQ(get(path), QByteArray("* New\n"));

    // Writing "over" a file that was missing when read, but exists now.
    const auto missing = OrgFileWriter::read(dir.filePath("later.org"));
    // Absence is a successful read with exists set to false, so its fingerprint can be used for a
    // later write.
    EXPECT_TRUE(missing.ok);
    EXPECT_FALSE(missing.fingerprint.exists);
    put(dir.filePath("later.org"), "* someone else\n");
    EXPECT_EQ(OrgFileWriter::write(dir.filePath("later.org"), missing.fingerprint, "* mine\n"), R::Changed);
    EXPECT_EQ(get(dir.filePath("later.org")), QByteArray("* someone else\n"));
    EXPECT_EQ(entries(dir.path()), QStringList({"later.org", "new.org"}));
}

// Root may write into any folder: the refusal is checked as an ordinary user.
TEST(OrgFileWriter, FailsCleanlyInAReadOnlyFolder)
{
    // The folder is created inside the callback so that the user running it owns it and may chmod
    // it. The ASSERTs return from the lambda only.
    OrdinaryUser::run([] {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString path = dir.filePath("a.org");
        put(path, "* A\n");
        const auto read = OrgFileWriter::read(path);
        // Renaming a file into place needs write permission on the folder, not on the file, so
        // 0555 blocks it although a.org itself stays writable. The mode goes back to 0755 below so
        // that QTemporaryDir can delete the contents.
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0555), 0);
        QString error;
        EXPECT_EQ(OrgFileWriter::write(path, read.fingerprint, "* B\n", nullptr, &error), R::Failed);
        EXPECT_FALSE(error.isEmpty());
        ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
        EXPECT_EQ(get(path), QByteArray("* A\n"));
        EXPECT_EQ(entries(dir.path()), QStringList({"a.org"}));
    });
}
