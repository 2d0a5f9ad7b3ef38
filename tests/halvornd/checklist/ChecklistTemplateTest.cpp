/*
 * Exercises the checklist commands for templates: listing, reading, archiving, deleting and
 * refusing bad ids. Each test runs against a temporary set of org files, calls start() once those
 * files are in place, then sends commands and checks the JSON answers, in several tests together
 * with the files on disk. cl gives the data of a successful answer, while clReply gives the whole
 * reply, so error codes are read through the latter. Two templates carry the tests: packing, which
 * has no keywords, and weekly-review, which has its own id, sections and a branch.
 */
#include "ChecklistFixture.h"

#include <QFile>

namespace {

// Two headings and no keywords, so title and slug both come out as the file name, the id has to be
// derived, and item_count is 2.
const char *const packing = "* Passport\n* Tickets\n";

class ChecklistTemplateTest : public ChecklistFixture
{
protected:
    // The files are written here, ahead of the start() call in each test, so they are already
    // there when the first command arrives.
    void SetUp() override
    {
        ChecklistFixture::SetUp();
        home->writeFile(QStringLiteral("Documents/GTD/Checklists/packing.org"), packing);
        // Not templates: a backup, a hidden file and the runs folder.
        home->writeFile(QStringLiteral("Documents/GTD/Checklists/.hidden.org"), "* Hidden\n");
        // Shares its base name with the packing template. A listing that went into Runs would
        // return a third entry, and a delete that matched by name alone would take this file too.
        home->writeFile(QStringLiteral("Documents/GTD/Checklists/Runs/packing.org"), "");
    }
    // Returns the first item with this title, so titles looked up here should be unique in the
    // template. An unknown title gives an empty object, whose fields then read as an empty string,
    // false or 0.
    QJsonObject item(const QJsonObject &checklist, const QString &title)
    {
        for (const QJsonValue &v : checklist.value(QStringLiteral("items")).toArray())
            if (v.toObject().value(QStringLiteral("title")).toString() == title)
                return v.toObject();
        return {};
    }
};

} // namespace

TEST_F(ChecklistTemplateTest, TemplatesListsTheFolderSortedByTitle)
{
    start();
    const QJsonArray list = cl(QStringLiteral("templates")).toArray();
    // An assertion that stops the test, because at(0) and at(1) below need both entries.
    ASSERT_EQ(list.size(), 2);
    // The order ignores case: by plain character code "Weekly review" would come first, as W is
    // 0x57 and p is 0x70.
    const QJsonObject p = list.at(0).toObject();
    EXPECT_EQ(p.value(QStringLiteral("slug")).toString(), QStringLiteral("packing"));
    EXPECT_EQ(p.value(QStringLiteral("title")).toString(), QStringLiteral("packing"));
    EXPECT_TRUE(p.value(QStringLiteral("checklist_id")).toString().startsWith(QStringLiteral("c-")));
    // The prefix "c-" plus 16 more characters makes 18.
    EXPECT_EQ(p.value(QStringLiteral("checklist_id")).toString().size(), 18);
    EXPECT_FALSE(p.contains(QStringLiteral("icon"))); // the client's default glyph applies
    EXPECT_EQ(p.value(QStringLiteral("item_count")).toInt(), 2);
    const QJsonObject w = list.at(1).toObject();
    // Compares the whole object, so an added or missing key fails as well as a wrong value.
    // item_count is 5 here although get returns 10 items for the same template: that list also
    // holds headings that can't be checked, such as "Get clear", and the items of the Travel
    // branch.
    EXPECT_EQ(w, (QJsonObject{{QStringLiteral("checklist_id"), QStringLiteral("3d0e5a8c-5d0a-4b61-9c6f-1f7b0c2a4e77")},
                              {QStringLiteral("slug"), QStringLiteral("weekly-review")},
                              {QStringLiteral("title"), QStringLiteral("Weekly review")},
                              {QStringLiteral("icon"), QString::fromUtf8("\xF0\x9F\x97\x93")},
                              {QStringLiteral("description"), QStringLiteral("Get clear, get current, get creative")},
                              {QStringLiteral("item_count"), 5},
                              {QStringLiteral("branch_count"), 1},
                              {QStringLiteral("archived"), false},
                              {QStringLiteral("file"), gtd(QStringLiteral("Checklists/weekly-review.org"))}}));
}

TEST_F(ChecklistTemplateTest, GetReadsItemsAndBranchesBySlugOrId)
{
    start();
    const QJsonObject c = cl(QStringLiteral("get"), {{QStringLiteral("id"), QStringLiteral("weekly-review")}}).toObject();
    // The same template asked for by its id under the other parameter name must give an identical
    // object, not just the same title.
    EXPECT_EQ(cl(QStringLiteral("get"), {{QStringLiteral("checklist_id"), QStringLiteral("3d0e5a8c-5d0a-4b61-9c6f-1f7b0c2a4e77")}}), c);
    EXPECT_EQ(c.value(QStringLiteral("file")).toString(), gtd(QStringLiteral("Checklists/weekly-review.org")));
    ASSERT_EQ(c.value(QStringLiteral("items")).toArray().size(), 10);

    const QJsonObject section = item(c, QStringLiteral("Get clear"));
    EXPECT_FALSE(section.value(QStringLiteral("checkable")).toBool());
    EXPECT_EQ(section.value(QStringLiteral("level")).toInt(), 1);
    // Only the prefix is fixed. The parent_id check below compares with whatever id this heading
    // received.
    EXPECT_TRUE(section.value(QStringLiteral("id")).toString().startsWith(QStringLiteral("h-")));
    const QJsonObject dynamic = item(c, QStringLiteral("Get inbox to zero"));
    EXPECT_EQ(dynamic.value(QStringLiteral("id")).toString(), QStringLiteral("8a1f-inbox"));
    EXPECT_EQ(dynamic.value(QStringLiteral("type")).toString(), QStringLiteral("dynamic"));
    EXPECT_EQ(dynamic.value(QStringLiteral("parent_id")).toString(), section.value(QStringLiteral("id")).toString());
    EXPECT_EQ(dynamic.value(QStringLiteral("query")).toObject(),
              (QJsonObject{{QStringLiteral("module"), QStringLiteral("gtd")}, {QStringLiteral("cmd"), QStringLiteral("metrics")},
                           {QStringLiteral("field"), QStringLiteral("inbox")}}));
    EXPECT_FALSE(dynamic.contains(QStringLiteral("value"))); // no run has computed it yet
    const QJsonObject listItem = item(c, QStringLiteral("Calls to return"));
    EXPECT_EQ(listItem.value(QStringLiteral("level")).toInt(), 3);
    EXPECT_TRUE(listItem.value(QStringLiteral("checkable")).toBool());
    // Nesting is expressed through parent_id, since items come as one flat array: this level 3
    // item points at "Empty your head", which can't be checked itself.
    EXPECT_EQ(listItem.value(QStringLiteral("parent_id")).toString(),
              item(c, QStringLiteral("Empty your head")).value(QStringLiteral("id")).toString());
    EXPECT_FALSE(item(c, QStringLiteral("Empty your head")).value(QStringLiteral("checkable")).toBool());
    EXPECT_TRUE(item(c, QStringLiteral("Review upcoming calendar")).value(QStringLiteral("optional")).toBool());
    EXPECT_EQ(item(c, QStringLiteral("Review upcoming calendar")).value(QStringLiteral("type")).toString(), QStringLiteral("static"));

    const QJsonArray branches = c.value(QStringLiteral("branches")).toArray();
    ASSERT_EQ(branches.size(), 1);
    const QJsonObject travel = branches.at(0).toObject();
    EXPECT_EQ(travel.value(QStringLiteral("title")).toString(), QStringLiteral("Travel"));
    EXPECT_EQ(travel.value(QStringLiteral("description")).toString(), QStringLiteral("When the week holds a trip."));
    EXPECT_TRUE(travel.value(QStringLiteral("repeatable")).toBool());
    // The branch refers to an item by id; 8a1f-inbox is "Get inbox to zero" from above.
    EXPECT_EQ(travel.value(QStringLiteral("suggested_by")).toArray(), QJsonArray{QStringLiteral("8a1f-inbox")});
    EXPECT_EQ(travel.value(QStringLiteral("item_count")).toInt(), 2);
    const QJsonObject book = item(c, QStringLiteral("Book transport"));
    // Branch items sit in the same flat array as the main ones and are told apart by branch_id.
    // Where a link doesn't apply the key is absent, not empty: no parent_id here, no branch_id on
    // the main section.
    EXPECT_EQ(book.value(QStringLiteral("branch_id")).toString(), travel.value(QStringLiteral("id")).toString());
    EXPECT_FALSE(book.contains(QStringLiteral("parent_id")));
    EXPECT_FALSE(section.contains(QStringLiteral("branch_id")));
}

TEST_F(ChecklistTemplateTest, ArchiveTogglesAndASecondCallUnarchives)
{
    start();
    const QJsonObject byId{{QStringLiteral("checklist_id"), QStringLiteral("3d0e5a8c-5d0a-4b61-9c6f-1f7b0c2a4e77")}};
    // "archived" is true after both calls and so only confirms the command; the new state is in
    // is_archived, true now and false after the second call.
    EXPECT_EQ(cl(QStringLiteral("archive"), byId),
              QJsonValue(QJsonObject{{QStringLiteral("archived"), true}, {QStringLiteral("is_archived"), true}}));
    // Only the value of the existing keyword line changes, from nil to t; the rest of the file
    // stays byte for byte.
    EXPECT_EQ(read(QStringLiteral("Checklists/weekly-review.org")),
              QByteArray(weeklyReview).replace("#+ARCHIVED: nil\n", "#+ARCHIVED: t\n"));
    EXPECT_EQ(cl(QStringLiteral("templates")).toArray().size(), 1);
    const QJsonArray all = cl(QStringLiteral("templates"), {{QStringLiteral("include_archived"), true}}).toArray();
    ASSERT_EQ(all.size(), 2);
    EXPECT_TRUE(all.at(1).toObject().value(QStringLiteral("archived")).toBool());

    // The same request flips the state back. As this template began with nil, the file returns to
    // its exact original text.
    EXPECT_EQ(cl(QStringLiteral("archive"), byId),
              QJsonValue(QJsonObject{{QStringLiteral("archived"), true}, {QStringLiteral("is_archived"), false}}));
    EXPECT_EQ(read(QStringLiteral("Checklists/weekly-review.org")), QByteArray(weeklyReview));
    EXPECT_EQ(cl(QStringLiteral("templates")).toArray().size(), 2);

    // A template without the keywords gets them at the top: its id keeps its value.
    const QString derived = cl(QStringLiteral("get"), {{QStringLiteral("id"), QStringLiteral("packing")}})
                                .toObject().value(QStringLiteral("checklist_id")).toString();
    cl(QStringLiteral("archive"), {{QStringLiteral("checklist_id"), derived}});
    EXPECT_EQ(read(QStringLiteral("Checklists/packing.org")),
              "#+CHECKLIST_ID: " + derived.toUtf8() + "\n#+ARCHIVED: t\n" + packing);
    // The id found before the first archive still finds the template now that it is written in the
    // file. Unarchiving sets the keyword to nil and leaves both added lines, so this file doesn't
    // return to its original text.
    cl(QStringLiteral("archive"), {{QStringLiteral("checklist_id"), derived}});
    EXPECT_EQ(read(QStringLiteral("Checklists/packing.org")),
              "#+CHECKLIST_ID: " + derived.toUtf8() + "\n#+ARCHIVED: nil\n" + packing);
}

TEST_F(ChecklistTemplateTest, DeleteRemovesTheTemplateAndKeepsItsRuns)
{
    start();
    // The run file with the same name as the template, which must outlive it.
    const QString runs = gtd(QStringLiteral("Checklists/Runs/packing.org"));
    EXPECT_EQ(cl(QStringLiteral("delete"), {{QStringLiteral("id"), QStringLiteral("packing")}}),
              QJsonValue(QJsonObject{{QStringLiteral("deleted"), true}}));
    EXPECT_FALSE(QFile::exists(gtd(QStringLiteral("Checklists/packing.org"))));
    EXPECT_TRUE(QFile::exists(runs));
    // Only weekly-review is left.
    EXPECT_EQ(cl(QStringLiteral("templates")).toArray().size(), 1);
    EXPECT_EQ(clReply(QStringLiteral("get"), {{QStringLiteral("id"), QStringLiteral("packing")}}).value(QStringLiteral("code")).toString(),
              QStringLiteral("not_found"));
}

// Ids are looked up among the templates; one that names a path is refused.
TEST_F(ChecklistTemplateTest, IdsThatNameOtherFilesAreRefused)
{
    start();
    // Compared again after the loop, so a command that answers with an error but still changes a
    // file in the snapshot is caught.
    const auto before = snapshot();
    struct Case { const char *cmd; const char *key; const char *id; const char *code; };
    // The code depends on the form of the id first: a slash, ".." or a leading dot gives
    // invalid_param, an empty id missing_param, and a well-formed name that is no template
    // not_found. "Runs/../packing" would resolve to the real packing template and is refused all
    // the same, so the text of the id counts, not where it leads.
    const QList<Case> cases{
        {"delete", "id", "../Inbox", "invalid_param"},
        {"delete", "id", "Runs/packing", "invalid_param"},
        {"delete", "id", "/etc/passwd", "invalid_param"},
        {"delete", "id", ".hidden", "invalid_param"},
        {"delete", "id", "Inbox", "not_found"},
        {"delete", "id", "", "missing_param"},
        {"archive", "checklist_id", "../Areas/Personal/house", "invalid_param"},
        {"archive", "checklist_id", "nope", "not_found"},
        {"get", "id", "..", "invalid_param"},
        {"history", "id", "../../.ssh/id", "invalid_param"},
        {"preview_project", "id", "Runs/../packing", "invalid_param"},
    };
    for (const Case &c : cases) {
        const QJsonObject r = clReply(QLatin1String(c.cmd), {{QLatin1String(c.key), QLatin1String(c.id)}});
        // The command and id are printed on failure because all rows share this one check, and the
        // loop carries on to the next row.
        EXPECT_EQ(r.value(QStringLiteral("code")).toString(), QLatin1String(c.code)) << c.cmd << " " << c.id;
        EXPECT_FALSE(r.value(QStringLiteral("error")).toString().isEmpty());
    }
    EXPECT_EQ(snapshot(), before);
}
