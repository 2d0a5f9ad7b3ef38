/*
 * Pins the rules behind the delegates view as plain input and output, without widgets or daemons:
 * reading areas and projects, making ids, choosing and ordering tasks, capacity levels, unread
 * sums, project groups and contact records. Small builders above the tests turn short literals
 * into the models the rules take. Many cases sit on a boundary or hold malformed input, so a
 * changed expectation here means a changed rule for the views.
 */
#include "delegates/ContactData.h"
#include "delegates/DelegateRules.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace delegate_rules_test {

namespace {

// Text that does not parse as an array gives an empty one, so a typo in a literal shows up as
// missing entries and not as a parse error.
QJsonArray jsonArray(const char *text)
{
    return QJsonDocument::fromJson(QByteArray(text)).array();
}

// Sets id and taskId to the same text, so a test can name a task by one short word.
GTDTaskModel task(const char *id, const char *state, const char *project)
{
    GTDTaskModel t;
    t.id = QString::fromLatin1(id);
    t.taskId = t.id;
    t.state = QString::fromLatin1(state);
    t.projectId = QString::fromLatin1(project);
    return t;
}

// Reduces tasks to their ids, in order, so that selection and sorting are compared in one step.
QStringList ids(const QList<GTDTaskModel> &tasks)
{
    QStringList out;
    for (const GTDTaskModel &t : tasks)
        out.append(t.id);
    return out;
}

// Server, user and mailbox name together form the id a delegate links to, such as "mx:me:INBOX".
IMAPLinkedFolder folder(const char *server, const char *user, const char *mailbox, quint32 unread)
{
    IMAPLinkedFolder f;
    f.account.server = QString::fromLatin1(server);
    f.account.username = QString::fromLatin1(user);
    f.mailbox.name = QString::fromLatin1(mailbox);
    f.mailbox.unreadCount = unread;
    return f;
}

} // namespace

// Two of eight entries go: the one without an id and the one whose id is a number. An empty text
// id is kept. A sort_order that is missing, fractional or text becomes 999; were 5.5 or "1"
// accepted, those areas would come first.
TEST(DelegateRules, AreaEntriesFallBackAndSortStablyBySortOrder)
{
    const QList<AreaEntry> areas = DelegateRules::areaEntries(jsonArray(R"([
        {"id": "home", "name": "Home", "icon": "🏠", "sort_order": 20},
        {"name": "No id"},
        {"id": 7, "name": "Number id"},
        {"id": "bare"},
        {"id": "work", "name": "Work", "icon": "💼", "sort_order": 10},
        {"id": "half", "name": "Half", "sort_order": 5.5},
        {"id": "", "name": "Empty id", "sort_order": "1"},
        {"id": "early", "name": "Early", "sort_order": 20}
    ])"));
    QStringList order;
    for (const AreaEntry &a : areas)
        order.append(a.id);
    // 10, 20, 20 (halvornd's order kept), then every 999 in reply order.
    EXPECT_EQ(order, (QStringList{"work", "home", "early", "bare", "half", ""}));
    // With nothing but an id, the id also serves as the name and the folder icon is filled in.
    EXPECT_EQ(areas[3], (AreaEntry{"bare", "bare", QStringLiteral("📁"), 999}));
    EXPECT_EQ(areas[4].sortOrder, 999);
}

// States are compared exactly, so "done" in small letters does not count as finished and p5 stays.
// An entry without a state or without a task_id is dropped; a missing area_id becomes empty text.
TEST(DelegateRules, ProjectEntriesLeaveOutFinishedAndStatelessProjects)
{
    const QList<ProjectEntry> projects = DelegateRules::projectEntries(jsonArray(R"([
        {"task_id": "p1", "state": "PROJECT", "title": "One", "area_id": "work", "file": "/g/w.org", "line": 4},
        {"task_id": "p2", "state": "DONE", "title": "Done"},
        {"task_id": "p3", "state": "CANCELLED", "title": "Cancelled"},
        {"task_id": "p4", "title": "No state"},
        {"task_id": "p5", "state": "done", "title": "Small letters"},
        {"state": "PROJECT", "title": "No id"}
    ])"));
    ASSERT_EQ(projects.size(), 2);
    EXPECT_EQ(projects[0], (ProjectEntry{"p1", "One", "work", "/g/w.org", 4}));
    EXPECT_EQ(projects[1].id, "p5");
    EXPECT_EQ(projects[1].areaId, "");
}

// The name is neither trimmed nor collapsed: each blank becomes one underscore, so "A  B" gives
// "a__b", while a tab stays a tab. When the result is taken, a number is added from 2 upwards
// until an id is free: with front_desk and front_desk_2 taken, it is front_desk_3.
TEST(DelegateRules, NewDelegateIdsLowerTheNameAndNeverReuseATakenId)
{
    const struct {
        QString name;
        QSet<QString> taken;
        QString id;
    } cases[] = {
        {"Front Desk", {}, "front_desk"},
        {" Ops ", {}, "_ops_"},
        {"José Ñ", {}, "josé_ñ"},
        {" ", {}, "_"},
        {"A  B", {}, "a__b"},
        {"Tab\there", {}, "tab\there"},
        // Two names differing only in case or blank/underscore meet at one id.
        {"Front Desk", {"front_desk"}, "front_desk_2"},
        {"front_desk", {"front_desk", "front_desk_2"}, "front_desk_3"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DelegateRules::newDelegateId(c.name, c.taken), c.id) << c.name.toStdString();
}

TEST(DelegateRules, InitialsAvatarLetterAndEmptyAreaIds)
{
    // The first letters of the first two words; extra blanks do not count as words, and a third
    // word is ignored.
    EXPECT_EQ(DelegateRules::initials("  anna   maria  berg "), "AM");
    EXPECT_EQ(DelegateRules::initials("eva"), "E");
    EXPECT_EQ(DelegateRules::initials("   "), "");
    EXPECT_EQ(DelegateRules::avatarLetter("eva"), "E");
    EXPECT_EQ(DelegateRules::avatarLetter(""), "");

    // No area comes in two forms, an absent value and a present but empty one. areaOf() folds both
    // into no value, so testing areaId alone is not enough.
    Delegate d{"a", "A", std::nullopt, {}, {}, {}, std::nullopt};
    EXPECT_FALSE(DelegateRules::areaOf(d));
    d.areaId = QString();   // halvornd's "no area"
    EXPECT_FALSE(DelegateRules::areaOf(d));
    d.areaId = "work";
    EXPECT_EQ(DelegateRules::areaOf(d), QString("work"));
}

TEST(DelegateRules, FirstTasksOrderByStateKeepReplyOrderAndStopAtFive)
{
    const QList<GTDTaskModel> all{
        task("x1", "PROJECT", "p"), task("d1", "DONE", "p"),    task("t1", "TODO", "p"),
        task("other", "NEXT", "q"), task("n1", "NEXT", "p"),    task("w1", "WAITING", "p"),
        task("c1", "CANCELLED", "p"), task("n2", "NEXT", "p"),  task("lc", "next", "p"),
        task("s1", "SOMEDAY", "p"),
    };
    EXPECT_EQ(ids(DelegateRules::firstTasks(all, "p")), (QStringList{"n1", "n2", "w1", "t1", "s1"}));
    const QList<GTDTaskModel> few{task("lc", "next", "p"), task("x1", "PROJECT", "p"), task("c1", "CANCELLED", "p")};
    // The other states do appear when there is room. CANCELLED comes first; "next" in small
    // letters is no known state and shares the last rank with PROJECT, so those two stay in reply
    // order.
    EXPECT_EQ(ids(DelegateRules::firstTasks(few, "p")), (QStringList{"c1", "lc", "x1"}));
    EXPECT_TRUE(DelegateRules::firstTasks(all, "none").isEmpty());
}

TEST(DelegateRules, StateIconsAndCapacityLevels)
{
    const QList<QPair<QString, QString>> icons{
        {"NEXT", "bolt.circle.fill"},       {"WAITING", "clock.circle.fill"}, {"TODO", "circle.fill"},
        {"SOMEDAY", "cloud.circle.fill"},   {"DONE", "checkmark.circle.fill"}, {"CANCELLED", "xmark.circle.fill"},
        {"next", "circle.fill"},            {"", "circle.fill"},
    };
    for (const auto &[state, icon] : icons)
        EXPECT_EQ(DelegateRules::stateIcon(state), icon) << state.toStdString();

    using C = DelegateRules::Capacity;
    // The totals stand on both sides of each step: 3 and 4, 10 and 11, 20 and 21. The fill is the
    // total divided by 25 and stops at 1, so 11 gives 0.44 and 30 gives 1.0.
    const struct {
        qint64 total;
        C level;
        double fill;
    } loads[] = {{0, C::low, 0.0},     {3, C::low, 0.12},      {4, C::medium, 0.16},   {10, C::medium, 0.4},
                 {11, C::high, 0.44},  {20, C::high, 0.8},     {21, C::veryHigh, 0.84}, {25, C::veryHigh, 1.0},
                 {30, C::veryHigh, 1.0}};
    for (const auto &l : loads) {
        EXPECT_EQ(DelegateRules::capacity(l.total), l.level) << l.total;
        EXPECT_DOUBLE_EQ(DelegateRules::capacityFill(l.total), l.fill) << l.total;
    }
    // The two highest levels share a colour, so colour alone does not tell them apart.
    EXPECT_EQ(DelegateRules::capacityColor(C::high), DelegateRules::capacityColor(C::veryHigh));
    EXPECT_NE(DelegateRules::capacityColor(C::low), DelegateRules::capacityColor(C::medium));
}

// Delegate a gets 3 + 4 = 7. The colon inside "Team:Ops" does not break the match, so a mailbox
// name may contain the separator.
TEST(DelegateRules, UnreadCountsSumKnownLinkedMailboxes)
{
    const QList<IMAPLinkedFolder> folders{folder("mx", "me", "INBOX", 3), folder("mx", "me", "Team:Ops", 4),
                                          folder("mx", "me", "INBOX", 100)};
    const QList<Delegate> delegates{
        {"a", "A", std::nullopt, {}, {}, {"mx:me:INBOX", "mx:me:Team:Ops"}, std::nullopt},
        {"b", "B", std::nullopt, {}, {}, {"mx:me:Unknown", "bad"}, std::nullopt},
        {"c", "C", std::nullopt, {}, {}, {"mx:me:INBOX", "mx:me:INBOX"}, std::nullopt},
        {"d", "D", std::nullopt, {}, {}, {}, std::nullopt},
    };
    const QHash<QString, qint64> counts = DelegateRules::unreadCounts(delegates, folders);
    EXPECT_EQ(counts.value("a"), 7);
    // The default of -1 tells a stored 0 from a missing entry: b has links, none of them known,
    // and still gets a count.
    EXPECT_EQ(counts.value("b", -1), 0);
    EXPECT_EQ(counts.value("c"), 6);   // listed twice, counted twice; the first of two equal ids wins
    EXPECT_TRUE(counts.contains("d"));
    // Unlike the sum, this keeps both folders with the id of INBOX: two of them and Team:Ops make
    // three.
    EXPECT_EQ(DelegateRules::linkedFolders(delegates[0], folders).size(), 3);
}

// Groups follow their area's sort order: Work 10, Late 500, Home 1000. Projects with no area or an
// unknown one fall between 500 and 1000, in line with the 999 that areas without an order get. An
// unknown area has its id, "ghost", as heading.
TEST(DelegateRules, ProjectGroupsOrderByAreaAndNameTheirHeadings)
{
    const QList<AreaEntry> areas{{"work", "Work", "💼", 10}, {"home", "Home", "🏠", 1000}, {"late", "Late", "", 500}};
    const QList<ProjectEntry> projects{{"p1", "Loose", "", "", 1},   {"p2", "Garage", "home", "", 1},
                                       {"p3", "Site", "work", "", 1}, {"p4", "Gone", "ghost", "", 1},
                                       {"p5", "Report", "work", "", 1}, {"p6", "Later", "late", "", 1}};
    QStringList headings;
    QList<QStringList> members;
    for (const ProjectGroup &g : DelegateRules::projectGroups(projects, areas)) {
        headings.append(g.heading);
        QStringList m;
        for (const ProjectEntry &p : g.projects)
            m.append(p.id);
        members.append(m);
    }
    EXPECT_EQ(headings, (QStringList{"Work", "Late", "No Area", "ghost", "Home"}));
    EXPECT_EQ(members[0], (QStringList{"p3", "p5"}));
}

// Works on a copy: p1 is gone from both places, the other projects keep their order, and the
// remaining fields are carried over.
TEST(DelegateRules, RemovingAProjectDropsEveryCopyAndKeepsTheRest)
{
    const Delegate d{"a", "A", "work", {"p1", "p2", "p1", "p3"}, {"e1"}, {"f"}, "n"};
    const Delegate without = DelegateRules::withoutProject(d, "p1");
    EXPECT_EQ(without.projectIds, (QStringList{"p2", "p3"}));
    EXPECT_EQ(without.emailFolderIds, QStringList{"e1"});
    EXPECT_EQ(without.notes, QString("n"));
}

TEST(ContactDataTest, FullNameAndTheBridgeRecordsFields)
{
    const struct {
        // The nickname stands in only when given and family name are both empty. White space
        // around the names is trimmed, the tab included.
        QString given, family;
        std::optional<QString> nickname;
        QString fullName;
    } names[] = {{"", "Holm", std::nullopt, "Holm"},
                 {"", "", "Annie", "Annie"},
                 {"", "", std::nullopt, ""},
                 {"\tAnna", "Berg ", std::nullopt, "Anna Berg"}};
    for (const auto &n : names) {
        ContactData c;
        c.givenName = n.given;
        c.familyName = n.family;
        c.nickname = n.nickname;
        EXPECT_EQ(c.fullName(), n.fullName);
    }

    const ContactData full = ContactData::fromBridge(QJsonDocument::fromJson(R"({
        "id": "jose-1", "given_name": "José", "family_name": "Álvarez", "nickname": "",
        "organization": "Acme", "job_title": "", "notes": "First\nsecond",
        "emails": [{"label": "work", "value": "jose@example.org"}, {"label": "home", "value": ""}],
        "phones": [{"label": "cell", "value": "+45 12"}],
        "addresses": [{"street": "Main St. 1", "city": "Springfield", "postal_code": "12345", "country": "Denmark"},
                      {"street": "", "city": ""}],
        "birthday": "1980-05-17",
        "social_profiles": [{"label": "Mastodon", "value": "@jose"}, {"label": "X", "value": ""}, {"label": "", "value": "me"}]
    })").object());
    EXPECT_EQ(full.fullName(), "José Álvarez");
    // Empty text from the bridge becomes an absent value, so views need to test just one form of
    // "nothing".
    EXPECT_FALSE(full.nickname);
    EXPECT_FALSE(full.jobTitle);
    // The entry with an empty value is left out; the same goes for the blank address and the
    // profile without a value below.
    EXPECT_EQ(full.emailAddresses, QStringList{"jose@example.org"});
    EXPECT_EQ(full.phoneNumbers, QStringList{"+45 12"});
    // Street, then postal code with city, then country, each on its own line.
    EXPECT_EQ(full.addresses, QStringList{"Main St. 1\n12345 Springfield\nDenmark"});
    EXPECT_EQ(full.birthday, QDate(1980, 5, 17));
    // A missing label does not drop a profile; the colon stays in front of its value.
    EXPECT_EQ(full.socialProfiles, (QStringList{"Mastodon: @jose", ": me"}));
    EXPECT_EQ(full.notes, QString("First\nsecond"));
}

} // namespace delegate_rules_test
