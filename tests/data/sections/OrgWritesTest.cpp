/*
 * Runs heading capture and the archiving of finished entries against real files in a temporary
 * home and compares the resulting files byte for byte. A test writes a source file below the GTD
 * folder, gets records either by hand or from the scanner, passes them to the archiver with a
 * fixed time stamp, then reads back both the source and Archive.org. Looking at both sides shows
 * an entry that was lost, doubled or only half moved. The failure tests make one file unwritable
 * or put it out of bounds and check that the entry still stands in its source and not in the
 * archive.
 */
#include "ReadOnlyFile.h"
#include "data/sections/DoneEntryArchiver.h"
#include "data/sections/InboxCapture.h"
#include "data/sections/OrgSectionScanner.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Passed in as the archiving time, so the CLOSED lines in the expected files can be plain
// literals. It stands between the brackets as given: CLOSED: [2024-05-01 Wed 14:30].
const QString stamp = QStringLiteral("2024-05-01 Wed 14:30");

// GoogleTest builds a new fixture object for each test, so no test sees files another one left
// behind. Within one test the files do persist, which is why the table-driven tests reset them per
// case.
class OrgWrites : public ::testing::Test
{
protected:
    TempHome home;

    QString root() const { return home.filePath(QStringLiteral("GTD")); }
    QString path(const QString &relative) const { return root() + QLatin1Char('/') + relative; }
    QByteArray bytes(const QString &relative) const { return home.readFile(QStringLiteral("GTD/") + relative); }
    // ASSERT_TRUE may only stand in a function returning void, hence the return type. A failure
    // here leaves this helper but not the calling test, which runs on and is reported as failed.
    void write(const QString &relative, const QByteArray &content) const
    {
        ASSERT_TRUE(home.writeFile(QStringLiteral("GTD/") + relative, content));
    }

    // Builds a record by hand with the fields these tests need: the title, the file, and the
    // heading's line counted from 1. The project becomes the ARCHIVE_FROM property; with no
    // project the archived entry gets no such property, and no drawer is made for it.
    static GTDTask done(const QString &title, const QString &file, int line, std::optional<QString> project)
    {
        GTDTask task;
        task.title = title;
        task.filePath = file;
        task.lineNumber = line;
        task.project = std::move(project);
        return task;
    }
    // Root is the folder that sources have to lie in, and Archive.org sits directly inside it.
    GTDWriteResult archive(const QList<GTDTask> &records) const
    {
        return DoneEntryArchiver::archive(records, path(QStringLiteral("Archive.org")), root(), stamp);
    }
};

TEST_F(OrgWrites, CaptureAppendsAHeadingOfItsOwn)
{
    struct Case
    {
        const char *name;
        // No value means the file does not exist, which is a different case from an existing empty
        // file.
        std::optional<QByteArray> before;
        QString title;
        QByteArray after;
    };
    const QList<Case> cases{
        {"ends with LF", QByteArray("* TODO Old\n"), QStringLiteral("Buy milk"), "* TODO Old\n\n* TODO Buy milk\n"},
        {"no final LF", QByteArray("* TODO Old"), QStringLiteral("Buy milk"), "* TODO Old\n* TODO Buy milk\n"},
        {"missing file", std::nullopt, QStringLiteral("Buy milk"), "\n* TODO Buy milk\n"},
        {"line breaks", QByteArray(""), QStringLiteral("Two\nlines\r\nand\rmore\u2028end"),
         "\n* TODO Two lines and more end\n"},
        {"unicode", QByteArray("#+TITLE: Ind\xc3\xa6g\n"), QStringLiteral("Ring til Åse"),
         "#+TITLE: Ind\xc3\xa6g\n\n* TODO Ring til \xc3\x85se\n"},
    };
    for (const Case &c : cases) {
        // The previous case's inbox has to go, or the missing-file case would append to it.
        QFile::remove(path(QStringLiteral("Inbox.org")));
        // Puts some file in the GTD folder so that the folder exists even when the case writes no
        // inbox.
        write(QStringLiteral("keep"), "");
        if (c.before)
            write(QStringLiteral("Inbox.org"), *c.before);
        const GTDWriteResult result = InboxCapture::append(path(QStringLiteral("Inbox.org")), c.title);
        EXPECT_TRUE(result.success()) << c.name << ": " << result.errors.join(QLatin1Char(';')).toStdString();
        EXPECT_EQ(bytes(QStringLiteral("Inbox.org")), c.after) << c.name;
    }
}

TEST_F(OrgWrites, CaptureIntoAnUnwritableInboxIsAnErrorAndKeepsTheFile)
{
    write(QStringLiteral("Inbox.org"), "* TODO Precious\n");
    {
        // The inner block ends this object's lifetime before the file is read back and the folder
        // case begins.
        ReadOnlyFile readOnly(path(QStringLiteral("Inbox.org")));
        if (!readOnly.ok())
            GTEST_SKIP() << "cannot make a file unwritable here";
        const GTDWriteResult result = InboxCapture::append(path(QStringLiteral("Inbox.org")), QStringLiteral("New"));
        EXPECT_FALSE(result.success());
    }
    EXPECT_EQ(bytes(QStringLiteral("Inbox.org")), "* TODO Precious\n");
    // A folder where the file should be cannot be read, and is left alone.
    ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Sub/Inbox.org"))));
    // The path exists but is a directory, so the capture has to report an error rather than treat
    // it as a missing file and create one.
    EXPECT_FALSE(InboxCapture::append(path(QStringLiteral("Sub/Inbox.org")), QStringLiteral("New")).success());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("Sub/Inbox.org"))).isDir());
}

const char homeTasks[] = "#+TITLE: Home\n"
                         "* TODO Keep\n"
                         "* DONE Pay rent\n"
                         "* DONE Paint fence [1/2] :diy:\n"
                         "  SCHEDULED: <2024-04-01 Mon>\n"
                         "  :PROPERTIES:\n"
                         "  :ID: fence\n"
                         "  :END:\n"
                         "  Bought two litres.\n"
                         "** Notes\n"
                         "   Blue, not green.\n"
                         "* TODO After\n"
                         "** DONE Nested done\n"
                         "   CLOSED: [2024-04-30 Tue 18:02]\n"
                         "   Body of nested.\n"
                         "*** Detail\n"
                         "** TODO Sibling stays\n";

// A blank line goes before each entry. A missing CLOSED is added, on its own line or in front of
// SCHEDULED on the existing planning line, while Nested done keeps its date of 2024-04-30.
// ARCHIVE_FROM goes last in an existing drawer, else into a new one after the planning line.
// Nested done rises from level 2 to level 1 and its child Detail from 3 to 2, so the subtree keeps
// its shape; body indentation stays as it was.
const char archivedHomeTasks[] = "#+TITLE: Archive\n"
                                 "\n* DONE Pay rent\n"
                                 "CLOSED: [2024-05-01 Wed 14:30]\n"
                                 ":PROPERTIES:\n"
                                 ":ARCHIVE_FROM: Home\n"
                                 ":END:\n"
                                 "\n* DONE Paint fence [1/2] :diy:\n"
                                 "  CLOSED: [2024-05-01 Wed 14:30] SCHEDULED: <2024-04-01 Mon>\n"
                                 "  :PROPERTIES:\n"
                                 "  :ID: fence\n"
                                 "  :ARCHIVE_FROM: Home\n"
                                 "  :END:\n"
                                 "  Bought two litres.\n"
                                 "** Notes\n"
                                 "   Blue, not green.\n"
                                 "\n* DONE Nested done\n"
                                 "   CLOSED: [2024-04-30 Tue 18:02]\n"
                                 ":PROPERTIES:\n"
                                 ":ARCHIVE_FROM: Home\n"
                                 ":END:\n"
                                 "   Body of nested.\n"
                                 "** Detail\n";

// An entry takes everything down to the next heading of its own level or higher. Notes therefore
// leaves with Paint fence, and Detail with Nested done, but Sibling stays because it is on the
// same level as Nested done.
const char homeTasksAfter[] = "#+TITLE: Home\n"
                              "* TODO Keep\n"
                              "* TODO After\n"
                              "** TODO Sibling stays\n";

// The three line numbers all refer to the file as it was before the call, although cutting the
// first entry moves the later ones up.
TEST_F(OrgWrites, ArchiveMovesWholeEntriesInListOrder)
{
    write(QStringLiteral("Areas/Home/Tasks.org"), homeTasks);
    write(QStringLiteral("Archive.org"), "#+TITLE: Archive\n");
    const QString file = path(QStringLiteral("Areas/Home/Tasks.org"));
    // Titles as halvornd reports them (cookie kept) and as the scan reads them.
    const GTDWriteResult result = archive({done(QStringLiteral("Pay rent"), file, 3, QStringLiteral("Home")),
                                           done(QStringLiteral("Paint fence [1/2]"), file, 4, QStringLiteral("Home")),
                                           done(QStringLiteral("Nested done"), file, 13, QStringLiteral("Home"))});
    EXPECT_TRUE(result.success()) << result.errors.join(QLatin1Char(';')).toStdString();
    EXPECT_EQ(result.archived, 3);
    EXPECT_EQ(bytes(QStringLiteral("Archive.org")), archivedHomeTasks);
    EXPECT_EQ(bytes(QStringLiteral("Areas/Home/Tasks.org")), homeTasksAfter);

    // A second run of the same records finds nothing to move and duplicates nothing.
    const GTDWriteResult again = archive({done(QStringLiteral("Pay rent"), file, 3, QStringLiteral("Home"))});
    // A record that matches no entry is an error, unlike an empty list of records, which succeeds.
    EXPECT_FALSE(again.success());
    EXPECT_EQ(again.archived, 0);
    EXPECT_EQ(bytes(QStringLiteral("Archive.org")), archivedHomeTasks);
    EXPECT_EQ(bytes(QStringLiteral("Areas/Home/Tasks.org")), homeTasksAfter);
}

TEST_F(OrgWrites, ArchiveFindsAnEntryWhoseLineMoved)
{
    write(QStringLiteral("Projects/Garden.org"), "* NEXT Dig\n* DONE Plant\n  Tulips.\n* TODO Water\n");
    const auto parsed = OrgSectionScanner::parseOrgFile(path(QStringLiteral("Projects/Garden.org")));
    ASSERT_EQ(parsed.finished.size(), 1);
    // Edited after the last refresh: two lines above, and a DONE heading with
    // another title where the recorded line now points.
    write(QStringLiteral("Projects/Garden.org"),
          "#+TITLE: Garden\n* DONE Other\n* NEXT Dig\n* DONE Plant\n  Tulips.\n* TODO Water\n");
    // These records were scanned before the rewrite; scanning again here would give the new line
    // number and test nothing.
    const GTDWriteResult result = archive(parsed.finished);
    EXPECT_TRUE(result.success()) << result.errors.join(QLatin1Char(';')).toStdString();
    EXPECT_EQ(bytes(QStringLiteral("Projects/Garden.org")), "#+TITLE: Garden\n* DONE Other\n* NEXT Dig\n* TODO Water\n");
    EXPECT_EQ(bytes(QStringLiteral("Archive.org")),
              "\n* DONE Plant\nCLOSED: [2024-05-01 Wed 14:30]\n:PROPERTIES:\n:ARCHIVE_FROM: Garden\n:END:\n  Tulips.\n");
}

TEST_F(OrgWrites, ArchiveLeavesAnEntryThatIsNoLongerFinished)
{
    write(QStringLiteral("a.org"), "* TODO Pay rent\n* DONE Other\n");
    const GTDWriteResult result = archive({done(QStringLiteral("Pay rent"), path(QStringLiteral("a.org")), 1, {})});
    EXPECT_FALSE(result.success());
    EXPECT_EQ(result.archived, 0);
    EXPECT_EQ(bytes(QStringLiteral("a.org")), "* TODO Pay rent\n* DONE Other\n");
    EXPECT_EQ(bytes(QStringLiteral("Archive.org")), "");   // created, empty
}

TEST_F(OrgWrites, ArchiveWithNothingToMoveCreatesAnEmptyArchive)
{
    write(QStringLiteral("Inbox.org"), "");
    EXPECT_TRUE(archive({}).success());
    EXPECT_TRUE(QFileInfo::exists(path(QStringLiteral("Archive.org"))));
    EXPECT_EQ(bytes(QStringLiteral("Archive.org")), "");
}

// The record is otherwise valid, with the right line, title and keyword, so only the location can
// be the reason for the refusal. The source is written through home because write() puts files
// below the GTD folder.
TEST_F(OrgWrites, ArchiveOutsideTheGtdFolderIsRefused)
{
    ASSERT_TRUE(home.writeFile(QStringLiteral("Elsewhere/x.org"), "* DONE Away\n"));
    write(QStringLiteral("Archive.org"), "");
    const GTDWriteResult result =
        archive({done(QStringLiteral("Away"), home.filePath(QStringLiteral("Elsewhere/x.org")), 1, {})});
    EXPECT_FALSE(result.success());
    EXPECT_EQ(home.readFile(QStringLiteral("Elsewhere/x.org")), "* DONE Away\n");
    EXPECT_EQ(bytes(QStringLiteral("Archive.org")), "");
}

// An entry may be cut from its source only once the archive holds it. In the other order, a failed
// archive write would leave it in neither file.
TEST_F(OrgWrites, UnwritableArchiveTouchesNoSource)
{
    write(QStringLiteral("a.org"), "* DONE Pay rent\n");
    write(QStringLiteral("Archive.org"), "* DONE Earlier\n");
    // Comes after both writes, since the archive must have its content before it is locked.
    ReadOnlyFile readOnly(path(QStringLiteral("Archive.org")));
    if (!readOnly.ok())
        GTEST_SKIP() << "cannot make a file unwritable here";
    const GTDWriteResult result = archive({done(QStringLiteral("Pay rent"), path(QStringLiteral("a.org")), 1, {})});
    EXPECT_FALSE(result.success());
    EXPECT_EQ(result.archived, 0);
    EXPECT_EQ(bytes(QStringLiteral("a.org")), "* DONE Pay rent\n");
    EXPECT_EQ(bytes(QStringLiteral("Archive.org")), "* DONE Earlier\n");
}

// One call covers two sources and only one can be cut. The result is then both a failure and a
// count of 1: Free has moved, while Locked stays in a.org and must not remain in the archive, or
// it would exist twice. A caller cannot read a failed result as meaning that nothing was moved.
TEST_F(OrgWrites, UnwritableSourceIsTakenBackFromTheArchive)
{
    write(QStringLiteral("a.org"), "* DONE Locked\n");
    write(QStringLiteral("b.org"), "* TODO Stay\n* DONE Free\n");
    write(QStringLiteral("Archive.org"), "* DONE Earlier\n");
    ReadOnlyFile readOnly(path(QStringLiteral("a.org")));
    if (!readOnly.ok())
        GTEST_SKIP() << "cannot make a file unwritable here";
    const GTDWriteResult result = archive({done(QStringLiteral("Locked"), path(QStringLiteral("a.org")), 1, {}),
                                           done(QStringLiteral("Free"), path(QStringLiteral("b.org")), 2, {})});
    EXPECT_FALSE(result.success());
    EXPECT_EQ(result.archived, 1);
    EXPECT_EQ(bytes(QStringLiteral("a.org")), "* DONE Locked\n");
    EXPECT_EQ(bytes(QStringLiteral("b.org")), "* TODO Stay\n");
    EXPECT_EQ(bytes(QStringLiteral("Archive.org")), "* DONE Earlier\n\n* DONE Free\nCLOSED: [2024-05-01 Wed 14:30]\n");
}

// The lines added on archiving, including the blank one before the heading, take the CR LF endings
// of the source, so the entry does not end up with mixed line endings.
TEST_F(OrgWrites, ArchiveKeepsCrLfSourcesIntact)
{
    write(QStringLiteral("w.org"), "* TODO One\r\n* DONE Two\r\n  body\r\n* TODO Three\r\n");
    const auto parsed = OrgSectionScanner::parseOrgFile(path(QStringLiteral("w.org")));
    ASSERT_EQ(parsed.finished.size(), 1);
    EXPECT_TRUE(archive(parsed.finished).success());
    EXPECT_EQ(bytes(QStringLiteral("w.org")), "* TODO One\r\n* TODO Three\r\n");
    EXPECT_EQ(bytes(QStringLiteral("Archive.org")),
              "\r\n* DONE Two\r\nCLOSED: [2024-05-01 Wed 14:30]\r\n:PROPERTIES:\r\n:ARCHIVE_FROM: w\r\n:END:\r\n  body\r\n");
}

// A file that starts with a byte-order mark: its first line's finished
// entry is archived and the mark stays at the start of the file.
TEST_F(OrgWrites, ArchiveTakesTheFirstEntryOfAFileWithAByteOrderMark)
{
    // The mark is three bytes ahead of the first asterisk, so a plain test for a leading asterisk
    // would miss First. A hex escape runs on for as long as hex digits follow; the asterisk ends
    // it here, but text starting with a digit or a letter from a to f would need a split literal.
    write(QStringLiteral("b.org"), "\xEF\xBB\xBF* DONE First\n  body\n* TODO Second\n* DONE Third\n");
    const auto parsed = OrgSectionScanner::parseOrgFile(path(QStringLiteral("b.org")));
    ASSERT_EQ(parsed.finished.size(), 2);
    EXPECT_EQ(parsed.finished.first().lineNumber, 1);
    const GTDWriteResult result = archive(parsed.finished);
    EXPECT_TRUE(result.success()) << result.errors.join(QLatin1Char(';')).toStdString();
    EXPECT_EQ(result.archived, 2);
    // The cut begins after the mark, so the mark now precedes Second and does not travel into the
    // archive with First.
    EXPECT_EQ(bytes(QStringLiteral("b.org")), "\xEF\xBB\xBF* TODO Second\n");
    EXPECT_EQ(bytes(QStringLiteral("Archive.org")),
              "\n* DONE First\nCLOSED: [2024-05-01 Wed 14:30]\n:PROPERTIES:\n:ARCHIVE_FROM: b\n:END:\n  body\n"
              "\n* DONE Third\nCLOSED: [2024-05-01 Wed 14:30]\n:PROPERTIES:\n:ARCHIVE_FROM: b\n:END:\n");
}

} // namespace

// The headings the archived entries stood under have their statistics
// cookies recounted, as halvornd's archive does: direct children with a
// keyword of the file (its own keyword lines, else the defaults), the
// done-type ones done. Only the cookies' bytes change.
TEST_F(OrgWrites, ArchiveRecountsTheCookiesOfTheHeadingsTheEntriesLeave)
{
    // The line is counted from 1 in the case's text before anything is cut, so b2 is given as 7
    // even though Loose end and a1 above it leave in the same call.
    struct Record { const char *title; int line; };
    struct Case
    {
        const char *name;
        QByteArray before;
        QList<Record> records;
        QByteArray after;
    };
    // Cookies are counted afresh from the children that remain, not lowered by one: PROJECT B goes
    // from [5/5] to [0/1], and Move from [2/4] to [1/2], as CANCELLED counts as done and Notes has
    // no keyword. In Site, WAIT(w@) declares the keyword WAIT, and NEXT is not declared, so
    // FINISHED and WAIT give [1/2]. Deep skips a level but still belongs to P, whose empty [%]
    // becomes [0%] with only Mid left. Plain gains no cookie, and the [1/2] on its remaining child
    // is untouched because that heading lost no entry.
    const QList<Case> cases{
        {"project with tags",
         "#+TITLE: Home\n"
         "* PROJECT Garage [1/3]   :home:\n"
         "** DONE Sort the tools\n"
         "   CLOSED: [2024-04-02 Tue 09:00]\n"
         "** TODO Sweep the floor\n"
         "** TODO Paint the door\n",
         {{"Sort the tools", 3}},
         "#+TITLE: Home\n"
         "* PROJECT Garage [0/2]   :home:\n"
         "** TODO Sweep the floor\n"
         "** TODO Paint the door\n"},
        {"both forms; done-type, plain and deeper children",
         "* PROJECT Move [2/4] [50%]\n"
         "** DONE Book van\n"
         "** CANCELLED Rent trailer\n"
         "** Notes\n"
         "*** TODO Not a direct child\n"
         "** TODO Pack\n",
         {{"Book van", 2}},
         "* PROJECT Move [1/2] [50%]\n"
         "** CANCELLED Rent trailer\n"
         "** Notes\n"
         "*** TODO Not a direct child\n"
         "** TODO Pack\n"},
        {"the file's own keywords",
         "#+SEQ_TODO: TODO WAIT(w@) | DONE FINISHED\n"
         "* Site [2/4]\n"
         "** DONE Draft\n"
         "** FINISHED Review\n"
         "** WAIT Hosting\n"
         "** NEXT Not a keyword here\n",
         {{"Draft", 3}},
         "#+SEQ_TODO: TODO WAIT(w@) | DONE FINISHED\n"
         "* Site [1/2]\n"
         "** FINISHED Review\n"
         "** WAIT Hosting\n"
         "** NEXT Not a keyword here\n"},
        {"two parents, an entry cut above them",
         "* DONE Loose end\n"
         "* PROJECT A [1/2]\n"
         "** DONE a1\n"
         "** TODO a2\n"
         "* PROJECT B [5/5] no cookie [x] here\n"
         "** TODO b1\n"
         "** DONE b2\n"
         "* PROJECT C [0/1]\n"
         "** TODO c1\n",
         {{"Loose end", 1}, {"a1", 3}, {"b2", 7}},
         "* PROJECT A [0/1]\n"
         "** TODO a2\n"
         "* PROJECT B [0/1] no cookie [x] here\n"
         "** TODO b1\n"
         "* PROJECT C [0/1]\n"
         "** TODO c1\n"},
        {"levels skipped; a parent without a cookie",
         "* PROJECT P [%]\n"
         "*** DONE Deep\n"
         "** TODO Mid\n"
         "** DONE Gone\n"
         "* Plain\n"
         "** DONE Also gone\n"
         "** TODO [1/2] Kept as written\n",
         {{"Deep", 2}, {"Gone", 4}, {"Also gone", 6}},
         "* PROJECT P [0%]\n"
         "** TODO Mid\n"
         "* Plain\n"
         "** TODO [1/2] Kept as written\n"},
    };
    for (const Case &c : cases) {
        // Both files are overwritten for each case, so entries archived by an earlier case do not
        // build up.
        write(QStringLiteral("p.org"), c.before);
        write(QStringLiteral("Archive.org"), "");
        QList<GTDTask> records;
        for (const Record &r : c.records)
            records << done(QString::fromUtf8(r.title), path(QStringLiteral("p.org")), r.line, {});
        const GTDWriteResult result = archive(records);
        EXPECT_TRUE(result.success()) << c.name << ": " << result.errors.join(QLatin1Char(';')).toStdString();
        // Comparing with the number of records catches an entry that was skipped, which the cookie
        // counts alone might not make obvious.
        EXPECT_EQ(result.archived, c.records.size()) << c.name;
        EXPECT_EQ(bytes(QStringLiteral("p.org")), c.after) << c.name;
    }
}
