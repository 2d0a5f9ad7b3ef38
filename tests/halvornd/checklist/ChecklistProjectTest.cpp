/*
 * Checks the conversions between checklists and projects in both directions, together with the
 * preview and the list of projects that can be converted. SetUp adds one template and one file
 * with two projects to the fixture tree, and each test then calls start() and sends commands.
 * Results are checked twice, in the reply and in the bytes of the Org file written, with UUIDs and
 * fresh stamps replaced by fixed words. Snapshots taken around the commands show that no other
 * file changed.
 */
#include "ChecklistFixture.h"

#include <QFile>
#include <QRegularExpression>

namespace {

// The file name, trip, differs from the title on purpose of the checks below: the checklist is
// addressed as trip, while the project made from it is named trip-prep after the title.
// Placeholders appear both with and without inner spaces, and both forms have to be filled.
// Charger, Old step and Abroad are each left out by default for a different reason: optional,
// disabled and branch.
const char *const tripPrep =
    "#+TITLE: Trip prep\n"
    "* Book {{city}} hotel\n"
    "* Pack\n"
    "** Passport\n"
    "** Charger                                                          :optional:\n"
    "* Old step\n"
    ":PROPERTIES:\n"
    ":ENABLED: nil\n"
    ":END:\n"
    "** Under the old step\n"
    "* Abroad                                                             :branch:\n"
    "** Buy {{ currency }}\n";

// The body text and the heading without a keyword are there to be ignored. Move house has three
// direct tasks, which is what its [0/3] counts, but five tasks once Kitchen and Books are
// included.
const char *const moveOrg =
    "* PROJECT Move house [0/3]\n"
    ":PROPERTIES:\n"
    ":ID: p-move\n"
    ":END:\n"
    "** TODO Pack boxes\n"
    "*** TODO Kitchen\n"
    "*** TODO Books\n"
    "** TODO Hire van\n"
    "Some notes\n"
    "** Plain heading\n"
    "** TODO Change address\n"
    "* DONE Old move [2/2]\n"
    ":PROPERTIES:\n"
    ":ID: p-old\n"
    ":END:\n"
    "** DONE Sell sofa\n"
    "** DONE Clean flat\n";

class ChecklistProjectTest : public ChecklistFixture
{
protected:
    void SetUp() override
    {
        ChecklistFixture::SetUp();
        home->writeFile(QStringLiteral("Documents/GTD/Checklists/trip.org"), tripPrep);
        home->writeFile(QStringLiteral("Documents/GTD/Projects/move.org"), moveOrg);
    }
    // Joins title and level so that one list comparison covers names, nesting and order, for
    // example Passport/2 for a task below Pack.
    QStringList titles(const QJsonArray &tasks)
    {
        QStringList out;
        for (const QJsonValue &v : tasks)
            out << v.toObject().value(QStringLiteral("title")).toString() + QLatin1Char('/')
                       + QString::number(v.toObject().value(QStringLiteral("level")).toInt());
        return out;
    }
    // Matches only the full lower-case UUID form, so hand-written ids such as p-move stay visible
    // in a comparison.
    static QByteArray withoutUuids(QByteArray bytes)
    {
        return QString::fromUtf8(bytes)
            .replace(QRegularExpression(QStringLiteral("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}")),
                     QStringLiteral("UUID"))
            .toUtf8();
    }
};

} // namespace

// Follows one conversion from the request to the file and on to the gtd module's own view of it,
// then repeats it with other options to show that a checklist can be converted more than once.
TEST_F(ChecklistProjectTest, ToProjectCreatesTheProjectFileWithTheChosenTasks)
{
    start();
    const auto before = snapshot();
    // A branch is chosen by id, and get lists branches apart from the items. This template has
    // just one, so the first entry is Abroad.
    const QString abroad = cl(QStringLiteral("get"), {{QStringLiteral("id"), QStringLiteral("trip")}})
                               .toObject().value(QStringLiteral("branches")).toArray().at(0).toObject().value(QStringLiteral("id")).toString();
    const QJsonObject made = cl(QStringLiteral("to_project"),
                                {{QStringLiteral("id"), QStringLiteral("trip")},
                                 {QStringLiteral("initial_only"), false},
                                 {QStringLiteral("initial_branches"), QJsonArray{abroad}},
                                 {QStringLiteral("context"), QJsonObject{{QStringLiteral("city"), QStringLiteral("Oslo")},
                                                                         {QStringLiteral("currency"), QStringLiteral("NOK")}}}})
                                 .toObject();
    // The four are Book Oslo hotel, Pack, Passport and Buy NOK. Charger is optional and not asked
    // for, and the disabled Old step takes its child out with it.
    EXPECT_EQ(made.value(QStringLiteral("tasks_created")).toInt(), 4);
    EXPECT_EQ(made.value(QStringLiteral("file")).toString(), gtd(QStringLiteral("Projects/trip-prep.org")));
    const QString projectId = made.value(QStringLiteral("project_id")).toString();
    EXPECT_EQ(normalised(withoutUuids(read(QStringLiteral("Projects/trip-prep.org")))),
              "* PROJECT Trip prep [0/3]\n"
              ":PROPERTIES:\n:ID: UUID\n:CREATED: [NOW]\n:CHECKLIST: trip\n:END:\n"
              "** NEXT Book Oslo hotel\n:PROPERTIES:\n:ID: UUID\n:CREATED: [NOW]\n:END:\n"
              "** TODO Pack\n:PROPERTIES:\n:ID: UUID\n:CREATED: [NOW]\n:END:\n"
              "*** TODO Passport\n:PROPERTIES:\n:ID: UUID\n:CREATED: [NOW]\n:END:\n"
              "** TODO Buy NOK\n:PROPERTIES:\n:ID: UUID\n:CREATED: [NOW]\n:END:\n");
    // The comparison above hides the ids, so this one ties the reply's project_id to the project's
    // own drawer.
    EXPECT_TRUE(read(QStringLiteral("Projects/trip-prep.org")).startsWith("* PROJECT Trip prep [0/3]\n:PROPERTIES:\n:ID: " + projectId.toUtf8()));
    // With the new file taken out, the tree must equal the earlier snapshot: converting a
    // checklist writes nothing into its template and starts no run.
    auto after = snapshot();
    after.remove(QStringLiteral("Projects/trip-prep.org"));
    EXPECT_EQ(after, before);

    // The gtd module sees the new project and its tasks.
    int projectTasks = -1;
    for (const QJsonValue &v : ok(QStringLiteral("projects")).toArray())
        if (v.toObject().value(QStringLiteral("task_id")).toString() == projectId)
            projectTasks = v.toObject().value(QStringLiteral("task_count")).toInt();
    EXPECT_EQ(projectTasks, 4);
    EXPECT_EQ(task(projectId).value(QStringLiteral("properties")).toObject().value(QStringLiteral("CHECKLIST")).toString(),
              QStringLiteral("trip"));

    // The same checklist again, with a title sent with a line break (sanitised
    // like every title) and an optional item: a second file.
    const QJsonObject second = cl(QStringLiteral("to_project"),
                                  {{QStringLiteral("id"), QStringLiteral("trip")},
                                   {QStringLiteral("initial_only"), true},
                                   {QStringLiteral("include_optional"), true},
                                   {QStringLiteral("title"), QStringLiteral("Trip\nto Bergen")}})
                                   .toObject();
    // Charger now joins Book, Pack and Passport, and the branch stays out. Two of the four are
    // direct children, hence [0/2] below.
    EXPECT_EQ(second.value(QStringLiteral("tasks_created")).toInt(), 4);
    const QByteArray text = read(QStringLiteral("Projects/trip-to-bergen.org"));
    EXPECT_TRUE(text.startsWith("* PROJECT Trip to Bergen [0/2]\n"));
    // No context was sent this time, so the placeholder stays in the title as written.
    EXPECT_TRUE(text.contains("** NEXT Book {{city}} hotel\n"));
    EXPECT_TRUE(text.contains("*** TODO Charger\n"));
    EXPECT_FALSE(text.contains("Old step"));
}

// Uses the same template as the conversion test, so the previewed tasks and the created ones can
// be compared by eye.
TEST_F(ChecklistProjectTest, PreviewShowsWhatWouldBeCreatedAndSkipped)
{
    start();
    const QJsonObject initial = cl(QStringLiteral("preview_project"), {{QStringLiteral("id"), QStringLiteral("trip")},
                                                                       {QStringLiteral("initial_only"), true}}).toObject();
    EXPECT_EQ(titles(initial.value(QStringLiteral("would_create")).toObject().value(QStringLiteral("tasks")).toArray()),
              (QStringList{QStringLiteral("Book {{city}} hotel/1"), QStringLiteral("Pack/1"), QStringLiteral("Passport/2")}));
    // Only the top of a skipped part is named: neither the child of Old step nor that of Abroad is
    // listed.
    EXPECT_EQ(initial.value(QStringLiteral("would_skip")).toObject().value(QStringLiteral("items")).toArray(),
              (QJsonArray{QStringLiteral("Charger"), QStringLiteral("Old step"), QStringLiteral("Abroad")}));
    const QJsonArray branches = initial.value(QStringLiteral("available_branches")).toArray();
    ASSERT_EQ(branches.size(), 1);
    const QString abroad = branches.at(0).toObject().value(QStringLiteral("id")).toString();

    const QJsonObject withBranch = cl(QStringLiteral("preview_project"), {{QStringLiteral("id"), QStringLiteral("trip")},
                                                                          {QStringLiteral("initial_only"), false},
                                                                          {QStringLiteral("initial_branches"), QJsonArray{abroad}}})
                                       .toObject();
    const QJsonArray tasks = withBranch.value(QStringLiteral("would_create")).toObject().value(QStringLiteral("tasks")).toArray();
    // The child of the chosen branch is previewed at level 1, matching its place directly under
    // the project when created. Choosing the branch also removes Abroad from the skipped items
    // below.
    EXPECT_EQ(titles(tasks).last(), QStringLiteral("Buy {{ currency }}/1"));
    EXPECT_FALSE(tasks.at(0).toObject().value(QStringLiteral("has_outcomes")).toBool());
    EXPECT_EQ(withBranch.value(QStringLiteral("would_skip")).toObject().value(QStringLiteral("items")).toArray(),
              (QJsonArray{QStringLiteral("Charger"), QStringLiteral("Old step")}));
}

TEST_F(ChecklistProjectTest, FromProjectWritesATemplateOfTheProjectTasks)
{
    start();
    const QJsonObject c = cl(QStringLiteral("from_project"), {{QStringLiteral("project_id"), QStringLiteral("p-move")}}).toObject();
    EXPECT_EQ(c.value(QStringLiteral("slug")).toString(), QStringLiteral("move-house"));
    EXPECT_EQ(c.value(QStringLiteral("title")).toString(), QStringLiteral("Move house"));
    // Pack boxes has children and so acts as a section, which item_count leaves out; the items
    // array further down holds all five.
    EXPECT_EQ(c.value(QStringLiteral("item_count")).toInt(), 4);
    // Keywords, the [0/3] counter, notes and the plain heading are dropped, and every level moves
    // up by one because the project heading becomes the title.
    EXPECT_EQ(withoutUuids(read(QStringLiteral("Checklists/move-house.org"))),
              "#+TITLE: Move house\n#+CHECKLIST_ID: UUID\n#+ARCHIVED: nil\n\n"
              "* Pack boxes\n** Kitchen\n** Books\n* Hire van\n* Change address\n");
    EXPECT_EQ(c.value(QStringLiteral("items")).toArray().size(), 5);
    EXPECT_EQ(c.value(QStringLiteral("file")).toString(), gtd(QStringLiteral("Checklists/move-house.org")));

    // A finished project, with the title and slug given.
    const QJsonObject old = cl(QStringLiteral("from_project"), {{QStringLiteral("project_id"), QStringLiteral("p-old")},
                                                                 {QStringLiteral("slug"), QStringLiteral("Moving Out")},
                                                                 {QStringLiteral("title"), QStringLiteral("Leaving a flat")}})
                                .toObject();
    // A given slug is normalised too: Moving Out becomes moving-out. The file then holds the
    // project's tasks although they are all DONE.
    EXPECT_EQ(old.value(QStringLiteral("slug")).toString(), QStringLiteral("moving-out"));
    EXPECT_EQ(withoutUuids(read(QStringLiteral("Checklists/moving-out.org"))),
              "#+TITLE: Leaving a flat\n#+CHECKLIST_ID: UUID\n#+ARCHIVED: nil\n\n* Sell sofa\n* Clean flat\n");
    // Weekly review and trip from the set-up, plus the two made here.
    EXPECT_EQ(cl(QStringLiteral("templates")).toArray().size(), 4);
}

TEST_F(ChecklistProjectTest, BadProjectConversionsFailAndWriteNothing)
{
    start();
    // This conversion has to succeed first, since the two conflict cases need move-house to exist.
    // The snapshot follows it, so its file belongs to the baseline.
    cl(QStringLiteral("from_project"), {{QStringLiteral("project_id"), QStringLiteral("p-move")}});
    const auto before = snapshot();
    struct Case { const char *cmd; QJsonObject params; const char *code; };
    // A line break in a title is refused here, whereas to_project turns it into a space. Slugs
    // holding a path are refused rather than normalised, and context values must be strings.
    const QList<Case> cases{
        {"from_project", {{QStringLiteral("project_id"), QStringLiteral("p-move")}}, "conflict"},
        {"from_project", {{QStringLiteral("project_id"), QStringLiteral("p-fence")}, {QStringLiteral("slug"), QStringLiteral("move-house")}}, "conflict"},
        {"from_project", {{QStringLiteral("project_id"), QStringLiteral("p-fence")}, {QStringLiteral("title"), QStringLiteral("Two\nlines")}}, "invalid_param"},
        {"from_project", {{QStringLiteral("project_id"), QStringLiteral("p-fence")}, {QStringLiteral("slug"), QStringLiteral("../Inbox")}}, "invalid_param"},
        {"from_project", {{QStringLiteral("project_id"), QStringLiteral("p-fence")}, {QStringLiteral("slug"), QStringLiteral("Runs/x")}}, "invalid_param"},
        {"from_project", {{QStringLiteral("project_id"), QStringLiteral("t-milk")}}, "not_found"},
        {"from_project", {{QStringLiteral("project_id"), QStringLiteral("nope")}}, "not_found"},
        {"from_project", {}, "missing_param"},
        {"to_project", {{QStringLiteral("id"), QStringLiteral("nope")}}, "not_found"},
        {"to_project", {{QStringLiteral("id"), QStringLiteral("trip")}, {QStringLiteral("context"), QJsonObject{{QStringLiteral("city"), 3}}}}, "invalid_param"},
        {"to_project", {{QStringLiteral("id"), QStringLiteral("trip")}, {QStringLiteral("initial_only"), QJsonArray()}}, "invalid_param"},
        {"preview_project", {{QStringLiteral("initial_only"), true}}, "missing_param"},
        {"list_convertible", {{QStringLiteral("min_tasks"), QStringLiteral("many")}}, "invalid_param"},
    };
    for (const Case &c : cases) {
        const QJsonObject r = clReply(QLatin1String(c.cmd), c.params);
        EXPECT_EQ(r.value(QStringLiteral("code")).toString(), QLatin1String(c.code)) << c.cmd << " " << r.value(QStringLiteral("error")).toString().toStdString();
        EXPECT_FALSE(r.value(QStringLiteral("error")).toString().isEmpty());
    }
    EXPECT_EQ(snapshot(), before);
}

// The minimum is inclusive and may be a number or a numeric string: 3 leaves only p-move, while 2
// also lets in the projects with exactly two tasks, finished ones included. Nested tasks count,
// and so does their parent, which gives Move house 5 here against an item_count of 4 after
// conversion.
TEST_F(ChecklistProjectTest, ListConvertibleCountsProjectTasks)
{
    start();
    auto list = [this](const QJsonValue &min) {
        QStringList out;
        for (const QJsonValue &v : cl(QStringLiteral("list_convertible"), {{QStringLiteral("min_tasks"), min}}).toArray())
            out << v.toObject().value(QStringLiteral("project_id")).toString() + QLatin1Char(':')
                       + v.toObject().value(QStringLiteral("title")).toString() + QLatin1Char(':')
                       + QString::number(v.toObject().value(QStringLiteral("task_count")).toInt());
        return out;
    };
    EXPECT_EQ(list(3), QStringList{QStringLiteral("p-move:Move house:5")});
    EXPECT_EQ(list(QStringLiteral("2")), (QStringList{QStringLiteral("p-fence:Paint fence:2"), QStringLiteral("p-move:Move house:5"),
                                                      QStringLiteral("p-old:Old move:2")}));
}
