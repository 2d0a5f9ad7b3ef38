/*
 * Checks the helpers that prepare text and lists for the task rows, the clarify form and the
 * folder picker. They take plain values and return plain values, so no widget, daemon or file is
 * needed. The current time is passed in as well, which makes the ages exact.
 */
#include "kit/sections/IMAPFolderList.h"
#include "kit/sections/TaskClarifyForm.h"
#include "kit/sections/TaskRowText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Text that does not parse gives an empty array rather than an error, so a typo in a test's JSON
// shows up as missing entries.
QJsonValue json(const char *text)
{
    return QJsonDocument::fromJson(text).array();
}

// Port, TLS flag and account name stay unset unless given, which differs from a port of 0 or a
// flag of false.
InboxSource mail(const QString &server, const QString &user, const QString &mailbox, std::optional<qint64> port = {},
                 std::optional<bool> ssl = {}, std::optional<QString> account = {})
{
    InboxSource s;
    s.id = server + user + mailbox;
    s.type = InboxSource::SourceType::email;
    s.name = mailbox;
    s.imapServer = server;
    s.imapUsername = user;
    s.imapMailbox = mailbox;
    s.imapPort = port;
    s.imapUseSSL = ssl;
    s.accountName = account;
    return s;
}

} // namespace

TEST(TaskRowText, TitlesAreCutAfterFortyCharacters)
{
    const QString forty(40, QLatin1Char('a'));
    // Forty characters still fit. With one more, 37 are kept and three dots added, so the shown
    // text is again 40 long.
    EXPECT_EQ(TaskRowText::shownTitle(forty), forty);
    EXPECT_EQ(TaskRowText::shownTitle(forty + "b"), QString(37, QLatin1Char('a')) + "...");
    // A flag emoji is one character of two code points pairs.
    const QString flags = QString(39, QLatin1Char('x')) + QStringLiteral("\U0001F1E9\U0001F1F0");
    // 39 letters and one flag are 40 characters but 43 UTF-16 units, so a limit based on
    // QString::size would wrongly cut this title.
    EXPECT_EQ(TaskRowText::shownTitle(flags), flags);
}

TEST(TaskRowText, ReviewMarkAndAge)
{
    const QDateTime now(QDate(2026, 5, 20), QTime(12, 0));
    GTDTask task;
    // A task that was never reviewed needs a review. Six days after one it does not, and after
    // eight days it does again.
    EXPECT_TRUE(TaskRowText::needsReview(task, now));
    task.reviewedAt = now.addDays(-6);
    EXPECT_FALSE(TaskRowText::needsReview(task, now));
    task.reviewedAt = now.addDays(-8);
    EXPECT_TRUE(TaskRowText::needsReview(task, now));

    struct Case
    {
        std::optional<QDateTime> updated;
        std::optional<QString> expected;
    };
    // Ages are whole units, rounded down: 13 days are 1w, 29 days are 4w, and from 30 days on
    // months are shown. Days are spans of 24 hours, not calendar dates: two days less one hour is
    // 47 hours, so 1d. A time in the future gives a negative number, and no time gives no text.
    const Case cases[] = {
        {std::nullopt, std::nullopt},
        {now.addSecs(-3600), QStringLiteral("today")},
        {now.addDays(-1), QStringLiteral("1d ago")},
        {now.addDays(-2), QStringLiteral("2d ago")},
        {now.addDays(-7), QStringLiteral("1w ago")},
        {now.addDays(-13), QStringLiteral("1w ago")},
        {now.addDays(-29), QStringLiteral("4w ago")},
        {now.addDays(-30), QStringLiteral("1mo ago")},
        {now.addDays(-65), QStringLiteral("2mo ago")},
        {now.addDays(3), QStringLiteral("-3d ago")},
        {now.addDays(-2).addSecs(3600), QStringLiteral("1d ago")}, // not yet two whole days
    };
    for (const Case &c : cases) {
        GTDTask t;
        t.updatedAt = c.updated;
        EXPECT_EQ(TaskRowText::lastUpdated(t, now), c.expected);
    }
}

TEST(TaskClarifyForm, AreasProjectsAndParameters)
{
    EXPECT_EQ(TaskClarifyForm::initialState(QString()), QStringLiteral("TODO"));
    EXPECT_EQ(TaskClarifyForm::initialState(QStringLiteral("PROJECT")), QStringLiteral("PROJECT"));

    const auto areas = TaskClarifyForm::parseAreas(json(
        R"([{"id":"c","name":"C","sort_order":3},{"id":"none"},{"id":"a","icon":"x","sort_order":1},{"name":"no id"},
            {"id":"b","name":"B","sort_order":3}])"));
    ASSERT_TRUE(areas);
    QStringList order;
    for (const auto &a : *areas)
        order << a.id;
    // The area without an id is dropped. a comes first with 1; c and b share 3 and keep the order
    // they arrived in, not that of their names; the one without sort_order goes last.
    EXPECT_EQ(order, (QStringList{"a", "c", "b", "none"}));
    EXPECT_EQ(areas->last().name, QStringLiteral("none"));                 // listed by its id
    EXPECT_EQ(areas->last().icon, QStringLiteral("\U0001F4C1"));          // folder emoji
    // A value that is not an array gives no result at all, which callers can tell from an empty
    // list.
    EXPECT_FALSE(TaskClarifyForm::parseAreas(QJsonValue(QStringLiteral("x"))));

    const auto projects = TaskClarifyForm::parseProjects(json(
        R"([{"task_id":"p1","title":"Garden [2/5]","area_id":"home"},{"id":"skip"},
            {"task_id":"p2","title":"Taxes  [0/1] due","area_id":"work"},{"task_id":"p3","title":"Loose"}])"));
    ASSERT_TRUE(projects);
    // The entry without a task_id is dropped; its plain id does not stand in for one.
    ASSERT_EQ(projects->size(), 3);
    EXPECT_EQ(projects->at(0).title, QStringLiteral("Garden"));
    // The progress counter is removed from the middle too, and the blanks around it shrink to one.
    EXPECT_EQ(projects->at(1).title, QStringLiteral("Taxes due"));
    // An empty area means no filter, so the project without an area is listed as well; with work
    // chosen only p2 remains.
    EXPECT_EQ(TaskClarifyForm::filteredProjects(*projects, QString()).size(), 3);
    EXPECT_EQ(TaskClarifyForm::filteredProjects(*projects, QStringLiteral("work")).size(), 1);
    // A project of another area does not survive an area change; one of the new area does.
    EXPECT_EQ(TaskClarifyForm::projectAfterAreaChange(*projects, QStringLiteral("p1"), QStringLiteral("work")), QString());
    EXPECT_EQ(TaskClarifyForm::projectAfterAreaChange(*projects, QStringLiteral("p2"), QStringLiteral("work")),
              QStringLiteral("p2"));

    // The fields are filled by position, so their order matters. The empty project and the unset
    // scheduled date must leave no key behind in the parameters, not even an empty one.
    TaskClarifyForm::Choice choice{"t1", "NEXT", "work", "", std::nullopt, QDate(2026, 12, 31)};
    EXPECT_EQ(TaskClarifyForm::params(choice),
              (QJsonObject{{"task_id", "t1"}, {"state", "NEXT"}, {"area_id", "work"}, {"deadline", "2026-12-31"}}));
    choice.projectId = QStringLiteral("p2");
    choice.scheduled = QDate(2027, 1, 2);
    EXPECT_EQ(TaskClarifyForm::params(choice).value("project_id").toString(), QStringLiteral("p2"));
    EXPECT_EQ(TaskClarifyForm::params(choice).value("scheduled").toString(), QStringLiteral("2027-01-02"));
}

TEST(IMAPFolderList, FoldersFromEmailSources)
{
    InboxSource reminders;
    reminders.type = InboxSource::SourceType::reminders;
    InboxSource incomplete = mail("imap.x.org", "ann", "INBOX");
    // A mail source without a mailbox cannot be opened as a folder, although its name is still
    // set.
    incomplete.imapMailbox.reset();
    const QList<InboxSource> sources{
        mail("imap.example.com", "ann@example.com", "INBOX"),
        reminders,
        mail("imap.example.com", "ann@example.com", "Archive", 0, false),
        incomplete,
        mail("mail.work.org", "bob", "Projects/Archive 2024", 0, std::nullopt, QStringLiteral("Work")),
        mail("mail.work.org", "carl", "Sent Messages", 1143, true),
    };
    const IMAPFolderList::Built built = IMAPFolderList::build(sources);
    ASSERT_EQ(built.folders.size(), 4);
    // The incomplete mail source is reported by its name. The reminders source is no mail source
    // at all and is passed over without mention, which leaves four folders out of six sources.
    EXPECT_EQ(built.skipped, QStringList{"INBOX"});
    // Neither port nor TLS flag was given, and the TLS port is assumed. Only an explicit false
    // leads to 143, and a real port such as 1143 is kept.
    EXPECT_EQ(built.folders[0].account.port, 993);
    EXPECT_EQ(built.folders[1].account.port, 143);  // port 0 without TLS
    EXPECT_EQ(built.folders[2].account.port, 993);  // port 0, no TLS flag
    EXPECT_EQ(built.folders[3].account.port, 1143);
    EXPECT_EQ(built.folders[0].id(), QStringLiteral("imap.example.com:ann@example.com:INBOX"));
    // The sources carry no message counts, so both numbers are zero.
    for (const IMAPLinkedFolder &f : built.folders)
        EXPECT_EQ(f.mailbox.totalCount + f.mailbox.unreadCount, 0u);

    const auto groups = IMAPFolderList::grouped(built.folders);
    // Both folders of ann share one group, so four folders make three. Work comes before her group
    // although its source is listed later, so groups do not follow the order of the sources.
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[0].first, QStringLiteral("Work"));              // accountName
    EXPECT_EQ(groups[1].first, QStringLiteral("ann@example.com"));   // an address
    EXPECT_EQ(groups[1].second.size(), 2);
    EXPECT_EQ(groups[2].first, QStringLiteral("carl@mail.work.org")); // user @ server

    // The search ignores case and matches inside a name, so Projects/Archive 2024 is found too.
    QStringList found;
    for (const IMAPLinkedFolder &f : IMAPFolderList::filtered(built.folders, QStringLiteral("arCH")))
        found << f.mailbox.name;
    EXPECT_EQ(found, (QStringList{"Archive", "Projects/Archive 2024"}));
    EXPECT_EQ(IMAPFolderList::filtered(built.folders, QStringLiteral("EXAMPLE")).size(), 2); // by account
    EXPECT_TRUE(IMAPFolderList::filtered(built.folders, QStringLiteral("zzz")).isEmpty());

    // Work shows what a name without a special icon gets.
    const std::pair<const char *, const char *> icons[] = {{"INBOX", "tray.fill"},         {"Sent Messages", "paperplane"},
                                                           {"Deleted Items", "trash"},     {"Drafts", "doc"},
                                                           {"Junk", "xmark.bin"},          {"Work", "folder"},
                                                           {"Archive", "archivebox"}};
    for (const auto &[name, icon] : icons)
        EXPECT_EQ(IMAPFolderList::folderIcon(QLatin1String(name)), QLatin1String(icon)) << name;
}
