/*
 * Checks how org files are turned into task lists, from the smallest step to the largest: the text
 * of one heading, the project named by a path, the entries of one file, and a whole folder sorted
 * into sections. The tests that parse write their own files into a temporary home and compare the
 * records they get back, so no test depends on another. The texts hold edge cases on purpose, and
 * the expected line numbers count from the start of the written text, so adding a line shifts
 * them.
 */
#include "data/sections/OrgSectionScanner.h"
#include "support/TempHome.h"
#include "../TimeZoneScope.h"

#include <gtest/gtest.h>

namespace {

// Keeps the order and any duplicates, so comparing the result with a list also checks the sorting
// and the number of tasks.
QStringList titles(const QList<GTDTask> &tasks)
{
    QStringList list;
    for (const GTDTask &task : tasks)
        list << task.title;
    return list;
}

TEST(OrgSectionScanner, HeadingTitlesAndTags)
{
    struct Case
    {
        const char *rest;
        const char *title;
        QStringList tags;
    };
    const QList<Case> cases{
        {"Call Ann :phone:work:", "Call Ann", {"phone", "work"}},
        {"Call Ann :phone:work: ", "Call Ann :phone:work:", {}},
        {"[#A] Plan trip [2/3]", "Plan trip", {}},
        {"Read [[https://x.org][the page]] today", "Read ] today", {}},
        {"Email @home :@home:", "Email @home", {"@home"}},
        {"\tTabbed\t", "Tabbed", {}},
    };
    for (const Case &c : cases) {
        // Fresh for each case, so a title or tag left from the case before can't make this one
        // pass.
        QString title;
        QStringList tags;
        OrgSectionScanner::splitTitle(QString::fromUtf8(c.rest), &title, &tags);
        EXPECT_EQ(title, QString::fromUtf8(c.title)) << c.rest;
        EXPECT_EQ(tags, c.tags) << c.rest;
    }
}

TEST(OrgSectionScanner, ProjectFromPath)
{
    struct Case
    {
        const char *path;
        const char *project;
    };
    // The path part right after Projects or Areas names the project. Below Projects a file loses
    // its suffix, while directly below Areas it keeps it; elsewhere the file's base name is used.
    for (const Case &c : {Case{"/h/GTD/Projects/Garden.org", "Garden"},
                          Case{"/h/GTD/Projects/Garden/notes.org", "Garden"},
                          Case{"/h/GTD/Areas/Health/log.org", "Health"},
                          Case{"/h/GTD/Areas/Health.org", "Health.org"},
                          Case{"/h/GTD/Inbox.org", "Inbox"}}) {
        EXPECT_EQ(OrgSectionScanner::extractProject(QString::fromUtf8(c.path)), QString::fromUtf8(c.project))
            << c.path;
    }
}

TEST(OrgSectionScanner, EntriesOfOneFile)
{
    // Set before parsing, because dates are compared as the start of the day in local time.
    TimeZoneScope zone("Europe/Copenhagen");
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("GTD/Projects/Home.org"),
                               "#+TITLE: Home\n"
                               "* NEXT Fix tap :home:\n"
                               "  DEADLINE: <2024-02-30 Fri> SCHEDULED: <2024-03-01 Fri>\n"
                               "** Notes\n"
                               "   SCHEDULED: <2024-03-04 Mon>\n"
                               "* CANCELLED Old plan\n"
                               "  DEADLINE: <2024-01-01 Mon>\n"
                               "* DONE Pay rent\n"
                               "* WAITING Parts\n"
                               "  DEADLINE: <2024-05-01 Wed>\n"
                               "** TODO Not an entry\n"));
    const auto parsed = OrgSectionScanner::parseOrgFile(home.filePath(QStringLiteral("GTD/Projects/Home.org")));
    ASSERT_EQ(titles(parsed.open), (QStringList{"Fix tap", "Parts"}));
    ASSERT_EQ(titles(parsed.finished), QStringList{"Pay rent"});

    const GTDTask &tap = parsed.open[0];
    EXPECT_EQ(tap.state, TaskState::next);
    EXPECT_EQ(tap.lineNumber, 2);
    EXPECT_EQ(tap.tags, QStringList{"home"});
    EXPECT_EQ(tap.project, QStringLiteral("Home"));
    EXPECT_TRUE(tap.taskId.isEmpty());
    EXPECT_FALSE(tap.deadline);   // 30 February: no date
    EXPECT_EQ(tap.scheduled, QDate(2024, 3, 4).startOfDay());   // the last line wins, sub-headings included

    EXPECT_EQ(parsed.finished[0].state, TaskState::todo);
    EXPECT_EQ(parsed.finished[0].lineNumber, 8);
    EXPECT_FALSE(parsed.finished[0].deadline);   // CANCELLED ended the entry before it
    EXPECT_EQ(parsed.open[1].deadline, QDate(2024, 5, 1).startOfDay());
}

TEST(OrgSectionScanner, CrLfFilesCountLinesLikeAnEditor)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("a.org"), "* TODO One\r\n\r\n* DONE Two\r\n"));
    const auto parsed = OrgSectionScanner::parseOrgFile(home.filePath(QStringLiteral("a.org")));
    ASSERT_EQ(parsed.open.size(), 1);
    EXPECT_EQ(parsed.open[0].title, QStringLiteral("One"));
    ASSERT_EQ(parsed.finished.size(), 1);
    EXPECT_EQ(parsed.finished[0].lineNumber, 3);
}

TEST(OrgSectionScanner, NotUtf8GivesNothing)
{
    TempHome home;
    // The byte e9 followed by a newline is not valid UTF-8.
    ASSERT_TRUE(home.writeFile(QStringLiteral("a.org"), "* TODO Caf\xe9\n"));
    const auto parsed = OrgSectionScanner::parseOrgFile(home.filePath(QStringLiteral("a.org")));
    EXPECT_TRUE(parsed.open.isEmpty());
}

TEST(OrgSectionScanner, TreeIntoSections)
{
    TempHome home;
    QByteArray next;
    // Step 1 is due on 20 January and Step 20 on 1 January, so the order in the file is the
    // reverse of the order by deadline.
    for (int i = 1; i <= 20; ++i)
        next += QStringLiteral("* NEXT Step %1\n  DEADLINE: <2020-01-%2>\n").arg(i).arg(21 - i, 2, 10, QChar('0')).toUtf8();
    ASSERT_TRUE(home.writeFile(QStringLiteral("GTD/Projects/Big.org"), next));
    ASSERT_TRUE(home.writeFile(QStringLiteral("GTD/Inbox.org"), "* NEXT Inbox next\n* TODO Plain\n* DONE Old\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("GTD/Areas/Home/Tasks.org"),
                               "* TODO Elsewhere\n* SOMEDAY Boat\n* PROJECT Garden\n* WAITING Parcel\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("GTD/Archive.org"), "* NEXT Archived\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("GTD/Archive/2023.org"), "* NEXT Archived too\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("GTD/ArchiveDeleted.org"), "* NEXT Deleted\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("GTD/notes.txt"), "* NEXT Text file\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("GTD/.hidden/x.org"), "* NEXT Hidden\n"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("GTD/.dot.org"), "* NEXT Dot file\n"));

    // A missing folder gives no value at all, which differs from sections that are all empty.
    EXPECT_FALSE(OrgSectionScanner::scan(home.filePath(QStringLiteral("nowhere")), QDateTime::currentDateTime()));
    const auto sections = OrgSectionScanner::scan(home.filePath(QStringLiteral("GTD")), QDateTime::currentDateTime());
    ASSERT_TRUE(sections);
    // Twenty steps would qualify, but this section is cut to 15.
    EXPECT_EQ(sections->next.size(), 15);
    EXPECT_EQ(titles(sections->inbox), (QStringList{"Inbox next", "Plain"}));
    EXPECT_EQ(titles(sections->someday), QStringList{"Boat"});
    // Comes from the PROJECT keyword; Big.org lies in the Projects folder but adds nothing here.
    EXPECT_EQ(titles(sections->projects), QStringList{"Garden"});
    EXPECT_EQ(titles(sections->waiting), QStringList{"Parcel"});
    EXPECT_EQ(titles(sections->done), QStringList{"Old"});
    // Overdue is not cut to 15 and is sorted by deadline, so the last step of the file comes
    // first.
    ASSERT_EQ(sections->overdue.size(), 20);
    EXPECT_EQ(sections->overdue.first().title, QStringLiteral("Step 20"));   // 2020-01-01
    EXPECT_EQ(sections->overdue.last().title, QStringLiteral("Step 1"));
    for (const auto *list : {&sections->next, &sections->overdue, &sections->inbox}) {
        for (const GTDTask &task : *list)
            EXPECT_FALSE(task.title.contains(QLatin1String("Archived")) || task.title == QLatin1String("Hidden")
                         || task.title == QLatin1String("Dot file") || task.title == QLatin1String("Text file"));
    }
}

} // namespace
