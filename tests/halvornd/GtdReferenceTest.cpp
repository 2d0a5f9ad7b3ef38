// References end to end: what gtd/references reads back, the exact bytes of
// References.org after each change, and requests that must change nothing.
#include "GtdFixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>

namespace {

// A hand-kept References.org: aligned drawer, a reference with a child
// heading, one without any drawer (derived id, inbox, type note).
QByteArray referencesOrg(const QString &policyPath)
{
    return QByteArray("#+TITLE: References\n"
                      "* Insurance policy :home:paper:\n"
                      ":PROPERTIES:\n"
                      ":ID:            r-policy\n"
                      ":REF_TYPE:      file\n"
                      ":REF_URI:       file://") + policyPath.toUtf8() + "\n"
           ":REF_STATUS:    filed\n"
           ":AREA:          personal\n"
           ":REF_TASKS:     t-door t-paint\n"
           ":REF_METADATA:  {\"pages\":12}\n"
           ":CREATED:       [2024-03-05 Tue 10:12]\n"
           ":MODIFIED:      [2024-03-06 Wed 09:00]\n"
           ":BROKEN:        nil\n"
           ":END:\n"
           "Policy number 42.\n"
           "* Org manual\n"
           ":PROPERTIES:\n"
           ":ID: r-manual\n"
           ":REF_TYPE: url\n"
           ":REF_URI: https://orgmode.org/manual\n"
           ":REF_STATUS: inbox\n"
           ":BROKEN: t\n"
           ":BROKEN_REASON: Gone\n"
           ":END:\n"
           "** Notes on chapter 3\n"
           "Read it twice.\n"
           "* Loose thought\n";
}

// Helpers for asking about references. The reading ones send a new request each time and keep
// nothing, so two calls in one test compare two separate answers, and a call after a change sees
// the state after it.
class GtdReferenceTest : public GtdFixture
{
protected:
    // Both files are put in place before start(), so the service finds them on its first read. The
    // PDF has to exist because the file check of access_reference looks for it on disk. The helper
    // returns void since ASSERT_TRUE can only be used in such functions.
    void startWithReferences()
    {
        home->writeFile(QStringLiteral("Documents/GTD/Docs/policy.pdf"), "%PDF");
        ASSERT_TRUE(home->writeFile(QStringLiteral("Documents/GTD/References.org"), referencesOrg(policyPath())));
        start();
    }
    QString policyPath() const { return gtd(QStringLiteral("Docs/policy.pdf")); }

    // Every read of the list also checks that the reported count agrees with the number of
    // entries. EXPECT is used because a function that returns a value cannot contain ASSERT.
    QJsonArray references()
    {
        const QJsonObject data = ok(QStringLiteral("references")).toObject();
        EXPECT_EQ(data.value("count").toInt(), data.value("references").toArray().size());
        return data.value("references").toArray();
    }
    // An unknown id gives an empty object, and value() on that is undefined, not null. A later
    // isNull() check therefore fails for a missing reference instead of passing by accident.
    QJsonObject reference(const QString &refId)
    {
        for (const QJsonValue &r : references())
            if (r.toObject().value("ref_id").toString() == refId)
                return r.toObject();
        return {};
    }
    // The default of -1 keeps an answer without a count apart from an empty inbox, which is 0.
    int inboxCount() { return ok(QStringLiteral("reference_inbox_count")).toObject().value("count").toInt(-1); }
    // Finds the id through the title, for headings whose id is not known beforehand. The first
    // match wins and no match gives an empty string, so the title must be unique in the file and
    // must be the current one.
    QString derivedIdOf(const QString &title)
    {
        for (const QJsonValue &r : references())
            if (r.toObject().value("title").toString() == title)
                return r.toObject().value("ref_id").toString();
        return {};
    }
};

TEST_F(GtdReferenceTest, ReferencesReadEveryFieldOfTheFile)
{
    startWithReferences();
    const QJsonArray all = references();
    ASSERT_EQ(all.size(), 3); // the child heading is part of its reference, not one of its own
    const QJsonObject policy = all.at(0).toObject();
    EXPECT_EQ(policy.value("ref_id").toString(), "r-policy");
    EXPECT_EQ(policy.value("id").toString(), "r-policy");
    EXPECT_EQ(policy.value("type").toString(), "file");
    EXPECT_EQ(policy.value("title").toString(), "Insurance policy");
    EXPECT_EQ(policy.value("uri").toString(), "file://" + policyPath());
    EXPECT_EQ(policy.value("content").toString(), "Policy number 42.");
    EXPECT_EQ(policy.value("status").toString(), "filed");
    EXPECT_EQ(policy.value("tags").toArray(), (QJsonArray{"home", "paper"}));
    // A missing :PROJECT: reads as "" inside links, not as null, and :REF_TASKS: is split at the
    // space into two ids. The area and the tasks are repeated at the top level, which the next
    // checks compare.
    const QJsonObject links{{"area_id", "personal"}, {"project_id", ""}, {"task_ids", QJsonArray{"t-door", "t-paint"}}};
    EXPECT_EQ(policy.value("links").toObject(), links);
    EXPECT_EQ(policy.value("area_id").toString(), "personal");
    EXPECT_EQ(policy.value("task_ids").toArray(), links.value("task_ids").toArray());
    EXPECT_EQ(policy.value("metadata").toObject(), (QJsonObject{{"pages", 12}}));
    // The stamp in the file has no zone and no seconds: 10:12 comes back as 10:12:00Z with the
    // clock time unshifted.
    EXPECT_EQ(policy.value("created_at").toString(), "2024-03-05T10:12:00Z");
    EXPECT_EQ(policy.value("modified_at").toString(), "2024-03-06T09:00:00Z");
    // isNull() is false for an absent key, so this demands that the key is present with an
    // explicit null.
    EXPECT_TRUE(policy.value("accessed_at").isNull());
    // The default of true makes a missing flag fail the check; with the usual default of false it
    // would pass unnoticed.
    EXPECT_FALSE(policy.value("is_broken").toBool(true));
    EXPECT_TRUE(policy.value("broken_reason").isNull());
    EXPECT_EQ(policy.value("file").toString(), gtd("References.org"));
    // Lines are counted from 1, and the #+TITLE line takes the first.
    EXPECT_EQ(policy.value("line").toInt(), 2);

    const QJsonObject manual = all.at(1).toObject();
    // toString() turns null into an empty string too, so this accepts either; what it rules out is
    // text from below the child heading, "Read it twice."
    EXPECT_EQ(manual.value("content").toString(), ""); // own body only: the child heading is not content
    EXPECT_TRUE(manual.value("is_broken").toBool());
    EXPECT_EQ(manual.value("broken_reason").toString(), "Gone");

    // Written by hand without a drawer: a stable derived id, a note in the inbox.
    const QJsonObject loose = all.at(2).toObject();
    EXPECT_TRUE(loose.value("ref_id").toString().startsWith("h-"));
    // derivedIdOf() asks again, so this compares the ids of two separate reads. A client can only
    // use a derived id later if both agree.
    EXPECT_EQ(loose.value("ref_id").toString(), derivedIdOf("Loose thought"));
    EXPECT_EQ(loose.value("type").toString(), "note");
    EXPECT_EQ(loose.value("status").toString(), "inbox");
    EXPECT_TRUE(loose.value("uri").isNull());
    EXPECT_TRUE(loose.value("content").isNull());
    EXPECT_EQ(loose.value("metadata").toObject(), QJsonObject());
    // Two of three: the manual says inbox in its drawer, the loose thought has no status and
    // counts as inbox, and the policy is filed.
    EXPECT_EQ(inboxCount(), 2);
}

TEST_F(GtdReferenceTest, OnlyLevelOneHeadingsOfTheRootReferencesFileAreReferences)
{
    // A References.org deeper in the tree is an ordinary org file.
    home->writeFile(QStringLiteral("Documents/GTD/Areas/Personal/References.org"), "* TODO Scan receipts\n");
    start();
    EXPECT_EQ(references().size(), 0);
    EXPECT_EQ(inboxCount(), 0);
    bool sawTask = false;
    for (const QJsonValue &t : ok(QStringLiteral("tasks")).toArray())
        sawTask = sawTask || t.toObject().value("title").toString() == "Scan receipts";
    // Shows that the deeper file was really read. Without this, the zero references above would
    // also be reached by a service that ignored the file altogether.
    EXPECT_TRUE(sawTask);
    EXPECT_FALSE(QFile::exists(gtd("References.org"))); // reads never create it
}

TEST_F(GtdReferenceTest, CreateAppendsAReferenceWithItsProperties)
{
    start();
    // Each value here needs treatment before it can be stored: a line break in the title, content
    // lines that Org would take for structure, a task id given twice, a tag with hyphens, and
    // metadata with a line break inside a string.
    const QJsonObject data = ok(QStringLiteral("create_reference"),
                                {{"type", "file"}, {"title", "Lease\ncontract"},
                                 {"uri", "file:///srv/docs/lease%20v2.pdf"},
                                 {"content", "Signed copy.\n* not a heading\n:END:\n#+begin_src"},
                                 {"area_id", "personal"}, {"project_id", "p-fence"},
                                 {"task_ids", QJsonArray{"t-door", "t-door"}},
                                 {"tags", QJsonArray{"pdf", "2024-05-01"}},
                                 {"metadata", QJsonObject{{"pages", 3}, {"note", "a\nb"}}}}).toObject();
    const QString id = data.value("ref_id").toString();
    // The comparison below has this id replaced by ID, so the test stops here if no proper id came
    // back.
    ASSERT_EQ(id.size(), 36);
    EXPECT_EQ(data.value("status").toString(), "filed"); // linked at once
    // The title break becomes a space, the hyphens in the tag become underscores and the repeated
    // task is stored once. In the content a star at the start of a line gets a space before it,
    // while :END: and #+begin_src get a comma, so none of them can open a heading, close a drawer
    // or start a block. The metadata is compact JSON with sorted keys and an escaped \n, which
    // keeps it on one drawer line.
    EXPECT_EQ(readNormalised("References.org", id),
              QByteArray("* Lease contract :pdf:2024_05_01:\n"
                         ":PROPERTIES:\n"
                         ":ID: ID\n"
                         ":REF_TYPE: file\n"
                         ":REF_URI: file:///srv/docs/lease%20v2.pdf\n"
                         ":REF_STATUS: filed\n"
                         ":AREA: personal\n"
                         ":PROJECT: p-fence\n"
                         ":REF_TASKS: t-door\n"
                         ":REF_METADATA: {\"note\":\"a\\nb\",\"pages\":3}\n"
                         ":CREATED: [NOW]\n"
                         ":MODIFIED: [NOW]\n"
                         ":END:\n"
                         "Signed copy.\n"
                         " * not a heading\n"
                         ",:END:\n"
                         ",#+begin_src\n"));
    const QJsonObject r = reference(id);
    EXPECT_EQ(r.value("title").toString(), "Lease contract");
    // Reading undoes the escapes: the added space and the commas are gone, and the content equals
    // what was sent.
    EXPECT_EQ(r.value("content").toString(), "Signed copy.\n* not a heading\n:END:\n#+begin_src");
    EXPECT_EQ(r.value("metadata").toObject(), (QJsonObject{{"pages", 3}, {"note", "a\nb"}}));
    EXPECT_EQ(r.value("project_id").toString(), "p-fence");
    EXPECT_FALSE(r.value("created_at").toString().isEmpty());

    // A second one, unlinked: the inbox; appended after the first.
    const QJsonObject note = ok(QStringLiteral("create_reference"), {{"type", "note"}, {"title", "Untitled"}}).toObject();
    EXPECT_EQ(note.value("status").toString(), "inbox");
    const QString noteId = note.value("ref_id").toString();
    // Only the second id is normalised, so the first entry still holds its real one and the check
    // is limited to the end of the file. Starting the match at the last line of the first body
    // proves that no blank line comes between them. Properties without a value, such as the URI
    // and the links, get no line at all.
    EXPECT_TRUE(readNormalised("References.org", noteId)
                    .endsWith(",#+begin_src\n"
                              "* Untitled\n:PROPERTIES:\n:ID: ID\n:REF_TYPE: note\n:REF_STATUS: inbox\n"
                              ":CREATED: [NOW]\n:MODIFIED: [NOW]\n:END:\n"));
    EXPECT_EQ(inboxCount(), 1);
}

TEST_F(GtdReferenceTest, CreateKeepsTheConventionsOfAnExistingFile)
{
    // Windows line ends and no terminator after the last line: both are conventions that an append
    // could easily destroy.
    home->writeFile(QStringLiteral("Documents/GTD/References.org"), "#+TITLE: Refs\r\n* Old\r\nkept as is");
    start();
    const QString id = ok(QStringLiteral("create_reference"), {{"type", "url"}, {"title", "Site"},
                                                                {"uri", "https://example.org/a b"}}).toObject()
                           .value("ref_id").toString();
    // The old last line must first get its \r\n, or the new heading would be glued to "kept as
    // is". The new entry then ends without a terminator, as the file did before.
    EXPECT_EQ(readNormalised("References.org", id),
              QByteArray("#+TITLE: Refs\r\n* Old\r\nkept as is\r\n"
                         "* Site\r\n:PROPERTIES:\r\n:ID: ID\r\n:REF_TYPE: url\r\n:REF_URI: https://example.org/a b\r\n"
                         ":REF_STATUS: inbox\r\n:CREATED: [NOW]\r\n:MODIFIED: [NOW]\r\n:END:")); // still no final terminator
}

TEST_F(GtdReferenceTest, UpdateInItsThreeForms)
{
    startWithReferences();
    const QByteArray before = read("References.org");

    // Fields: title, uri, content, tags; the status stays filed.
    QJsonObject data = ok(QStringLiteral("update_reference"),
                          {{"ref_id", "r-policy"}, {"title", "Car insurance"}, {"content", "Policy 43."},
                           {"tags", QJsonArray{"car"}}}).toObject();
    EXPECT_EQ(data.value("status").toString(), "filed");
    EXPECT_TRUE(data.value("changed").toBool());
    QByteArray expected = before;
    // Values are replaced where they stand, so order and alignment of the drawer survive.
    // :CREATED: keeps its 2024 stamp in the expected text: normalising turns only stamps of the
    // test run into [NOW].
    expected.replace("* Insurance policy :home:paper:", "* Car insurance :car:");
    expected.replace(":MODIFIED:      [2024-03-06 Wed 09:00]", ":MODIFIED:      [NOW]");
    expected.replace("Policy number 42.", "Policy 43.");
    EXPECT_EQ(readNormalised("References.org"), expected);

    // Links: all four members; "" and [] remove a link; the inbox one gains a link and is filed.
    data = ok(QStringLiteral("update_reference"), {{"ref_id", "r-policy"}, {"area_id", ""}, {"project_id", "p-trip"},
                                                    {"task_ids", QJsonArray()}}).toObject();
    // Removed links lose their whole line instead of keeping an empty value. The new :PROJECT:
    // goes to the end of the drawer, padded to the column of the other values. :MODIFIED: is
    // already [NOW] in the expected text from the first update.
    expected.replace(":AREA:          personal\n:REF_TASKS:     t-door t-paint\n", "");
    expected.replace(":BROKEN:        nil\n", ":BROKEN:        nil\n:PROJECT:       p-trip\n");
    EXPECT_EQ(readNormalised("References.org"), expected);
    const QJsonObject policy = reference("r-policy");
    EXPECT_EQ(policy.value("links").toObject(),
              (QJsonObject{{"area_id", ""}, {"project_id", "p-trip"}, {"task_ids", QJsonArray()}}));

    // The same links again: nothing changes, nothing is written.
    const QByteArray settled = read("References.org");
    data = ok(QStringLiteral("update_reference"), {{"ref_id", "r-policy"}, {"area_id", ""}, {"project_id", "p-trip"},
                                                    {"task_ids", QJsonArray()}}).toObject();
    EXPECT_FALSE(data.value("changed").toBool(true));
    // Compared as raw bytes, because normalising would hide a stamp that was written anew.
    EXPECT_EQ(read("References.org"), settled);

    // "" clears the URI and the content.
    ok(QStringLiteral("update_reference"), {{"ref_id", "r-policy"}, {"uri", ""}, {"content", ""}});
    const QJsonObject cleared = reference("r-policy");
    EXPECT_TRUE(cleared.value("uri").isNull());
    EXPECT_TRUE(cleared.value("content").isNull());
    // The pattern with its padding can only match the policy entry; the manual's URI line has one
    // space and a web address.
    EXPECT_FALSE(read("References.org").contains("REF_URI:       file://"));
    // With the content cleared, the next heading follows the drawer directly and no empty line
    // remains.
    EXPECT_TRUE(read("References.org").contains(":END:\n* Org manual\n"));

    // File: the reference alone files an inbox reference.
    data = ok(QStringLiteral("update_reference"), {{"ref_id", "r-manual"}}).toObject();
    EXPECT_EQ(data.value("status").toString(), "filed");
    // The status changes in place and the missing :MODIFIED: is added before :END:, with one space
    // because this drawer is not aligned. The child heading stays behind the drawer, untouched.
    EXPECT_TRUE(readNormalised("References.org").contains(":REF_STATUS: filed\n:BROKEN: t\n:BROKEN_REASON: Gone\n"
                                                          ":MODIFIED: [NOW]\n:END:\n** Notes on chapter 3\n"));
}

TEST_F(GtdReferenceTest, AFirstChangeWritesTheDerivedIdAndItKeepsWorking)
{
    startWithReferences();
    // The id has to be fetched before the change, so that the test can show the same value ending
    // up in the file.
    const QString derived = derivedIdOf("Loose thought");
    const QJsonObject data = ok(QStringLiteral("update_reference"),
                                {{"ref_id", derived}, {"area_id", "personal"}, {"project_id", ""},
                                 {"task_ids", QJsonArray{"t-milk"}}}).toObject();
    EXPECT_EQ(data.value("status").toString(), "filed"); // an inbox reference that gains a link
    // The new drawer holds just the id, the links that were given, the status that follows from
    // them and the stamp. The empty project gets no line, and neither the implied type note nor a
    // creation time is made up.
    EXPECT_TRUE(readNormalised("References.org")
                    .endsWith("* Loose thought\n:PROPERTIES:\n:ID: " + derived.toUtf8() + "\n:AREA: personal\n:REF_TASKS: t-milk\n"
                              ":REF_STATUS: filed\n:MODIFIED: [NOW]\n:END:\n"));
    EXPECT_EQ(derivedIdOf("Loose thought"), derived);
    // From here on the id is read from the drawer, so even a new title cannot alter it.
    EXPECT_EQ(ok(QStringLiteral("update_reference"), {{"ref_id", derived}, {"title", "Firm thought"}})
                  .toObject().value("ref_id").toString(), derived);
    EXPECT_EQ(reference(derived).value("title").toString(), "Firm thought");
}

TEST_F(GtdReferenceTest, LinkedTasksWithoutIdGetTheirIdWritten)
{
    start();
    QString plainId;
    for (const QJsonValue &t : ok(QStringLiteral("tasks")).toArray())
        if (t.toObject().value("title").toString() == "Plain note")
            plainId = t.toObject().value("task_id").toString();
    // The rest proves something only if the task has no stored id yet, which the h- prefix shows.
    ASSERT_TRUE(plainId.startsWith("h-"));
    ok(QStringLiteral("create_reference"), {{"type", "note"}, {"title", "Milk brands"}, {"task_ids", QJsonArray{plainId}}});
    // The id given to the link is written into the task's own file. A link that rested on a
    // derived id alone could lose its task once that heading was edited.
    EXPECT_TRUE(read("Inbox.org").contains("* Plain note\n:PROPERTIES:\n:ID: " + plainId.toUtf8() + "\n:END:\n"));
    EXPECT_EQ(task(plainId).value("title").toString(), "Plain note");
}

TEST_F(GtdReferenceTest, StatusMovesFromInboxToFiledToArchived)
{
    start();
    const QString id = ok(QStringLiteral("create_reference"), {{"type", "url"}, {"title", "Docs"}}).toObject()
                           .value("ref_id").toString();
    // Reads the reference anew on each call, so the checks below see the stored state and not the
    // answer of the previous command.
    auto status = [&] { return reference(id).value("status").toString(); };
    EXPECT_EQ(status(), "inbox");
    EXPECT_EQ(inboxCount(), 1);

    // Unlinking never unfiles; filing twice changes nothing more.
    ok(QStringLiteral("update_reference"), {{"ref_id", id}, {"project_id", "p-trip"}});
    EXPECT_EQ(status(), "filed");
    EXPECT_EQ(inboxCount(), 0);
    ok(QStringLiteral("update_reference"), {{"ref_id", id}, {"project_id", ""}});
    EXPECT_EQ(status(), "filed");

    EXPECT_EQ(ok(QStringLiteral("archive_reference"), {{"ref_id", id}}).toObject().value("status").toString(), "archived");
    EXPECT_EQ(status(), "archived");
    const QByteArray archived = read("References.org");
    EXPECT_TRUE(archived.contains(":REF_STATUS: archived\n"));
    // Archiving again and "File" on an archived reference write nothing.
    ok(QStringLiteral("archive_reference"), {{"ref_id", id}});
    // An update with nothing but the id files a reference from the inbox, but it must not pull an
    // archived one back to filed.
    EXPECT_EQ(ok(QStringLiteral("update_reference"), {{"ref_id", id}}).toObject().value("status").toString(), "archived");
    EXPECT_EQ(read("References.org"), archived);

    // An explicit status brings it back.
    ok(QStringLiteral("update_reference"), {{"ref_id", id}, {"status", "Inbox"}});
    // The status was sent as "Inbox" and is read back in lower case, so letter case does not
    // matter in the request.
    EXPECT_EQ(status(), "inbox");
    EXPECT_EQ(inboxCount(), 1);
}

TEST_F(GtdReferenceTest, AccessChecksFileReferencesOnly)
{
    startWithReferences();
    QJsonObject data = ok(QStringLiteral("access_reference"), {{"ref_id", "r-policy"}}).toObject();
    EXPECT_FALSE(data.value("is_broken").toBool(true));
    EXPECT_TRUE(data.value("broken_reason").isNull());
    // The expected text starts from the original file and is carried through the following steps,
    // each adding its own change. :MODIFIED: keeps its 2024 value all along.
    QByteArray expected = referencesOrg(policyPath());
    // Both stamps are added at the end of the aligned drawer. ":LAST_VERIFIED:" has 15 characters,
    // so one space brings its value to column 17; ":ACCESSED:" has 10 and needs six.
    expected.replace(":BROKEN:        nil\n", ":BROKEN:        nil\n:ACCESSED:      [NOW]\n:LAST_VERIFIED: [NOW]\n");
    EXPECT_EQ(readNormalised("References.org"), expected);

    // The target is gone: broken, with the reason, and so in the next read.
    ASSERT_TRUE(QFile::remove(policyPath()));
    data = ok(QStringLiteral("access_reference"), {{"ref_id", "r-policy"}}).toObject();
    EXPECT_TRUE(data.value("is_broken").toBool());
    EXPECT_EQ(data.value("broken_reason").toString(), "File not found");
    // The flag changes in place while the reason is a new last line. A failed check counts as a
    // verification too, so :LAST_VERIFIED: stays.
    expected.replace(":BROKEN:        nil\n", ":BROKEN:        t\n");
    expected.replace(":LAST_VERIFIED: [NOW]\n", ":LAST_VERIFIED: [NOW]\n:BROKEN_REASON: File not found\n");
    EXPECT_EQ(readNormalised("References.org"), expected);
    const QJsonObject policy = reference("r-policy");
    EXPECT_TRUE(policy.value("is_broken").toBool());
    EXPECT_EQ(policy.value("broken_reason").toString(), "File not found");
    EXPECT_FALSE(policy.value("accessed_at").isNull());
    EXPECT_FALSE(policy.value("last_verified_at").isNull());
    EXPECT_EQ(policy.value("modified_at").toString(), "2024-03-06T09:00:00Z"); // an access is no modification

    // Back again: the flag and the reason clear.
    home->writeFile(QStringLiteral("Documents/GTD/Docs/policy.pdf"), "%PDF");
    EXPECT_FALSE(ok(QStringLiteral("access_reference"), {{"ref_id", "r-policy"}}).toObject().value("is_broken").toBool(true));
    // The full text is needed here, since the manual has a :BROKEN_REASON: of its own, "Gone",
    // which must remain.
    EXPECT_FALSE(read("References.org").contains("BROKEN_REASON: File not found"));

    // A web link is never checked: it keeps its stored flag and only records the access.
    data = ok(QStringLiteral("access_reference"), {{"ref_id", "r-manual"}}).toObject();
    EXPECT_TRUE(data.value("is_broken").toBool());
    EXPECT_EQ(data.value("broken_reason").toString(), "Gone");
    // With :ACCESSED: directly between the old reason and :END:, there is no room for a
    // :LAST_VERIFIED: line.
    EXPECT_TRUE(readNormalised("References.org").contains(":BROKEN_REASON: Gone\n:ACCESSED: [NOW]\n:END:\n"));
    EXPECT_TRUE(reference("r-manual").value("last_verified_at").isNull());

    // A note whose URI is a file:// link is checked like a file (percent-decoded).
    home->writeFile(QStringLiteral("Documents/GTD/Docs/my notes.txt"), "x");
    const QString note = ok(QStringLiteral("create_reference"),
                            {{"type", "note"}, {"title", "Notes"},
                             {"uri", "file://" + gtd("Docs/my%20notes.txt")}}).toObject().value("ref_id").toString();
    // Succeeds only when %20 is decoded to a space, as no file is literally called
    // "my%20notes.txt".
    EXPECT_FALSE(ok(QStringLiteral("access_reference"), {{"ref_id", note}}).toObject().value("is_broken").toBool(true));
    QFile::remove(gtd("Docs/my notes.txt"));
    // The counterpart: a note that was never checked would still be reported as not broken here.
    EXPECT_TRUE(ok(QStringLiteral("access_reference"), {{"ref_id", note}}).toObject().value("is_broken").toBool());
}

TEST_F(GtdReferenceTest, DeleteRemovesExactlyTheReferenceSubtree)
{
    startWithReferences();
    EXPECT_TRUE(ok(QStringLiteral("delete_reference"), {{"ref_id", "r-manual"}}).toObject().value("deleted").toBool());
    QByteArray expected = referencesOrg(policyPath());
    const qsizetype from = expected.indexOf("* Org manual\n");
    // The length is the distance between the two headings, so the child heading and its text go as
    // well. Nothing else may differ, not even a stamp, hence the raw comparison after it.
    expected.remove(from, expected.indexOf("* Loose thought\n") - from);
    EXPECT_EQ(read("References.org"), expected);
    ok(QStringLiteral("delete_reference"), {{"ref_id", "r-policy"}});
    // The id is asked for only now, after the two deletions, so it belongs to the file as it
    // stands.
    ok(QStringLiteral("delete_reference"), {{"ref_id", derivedIdOf("Loose thought")}});
    EXPECT_EQ(read("References.org"), QByteArray("#+TITLE: References\n")); // the file itself stays
    EXPECT_EQ(references().size(), 0);
}

TEST_F(GtdReferenceTest, BadRequestsAnswerAnErrorAndWriteNothing)
{
    startWithReferences();
    const QByteArray before = read("References.org");
    struct Case
    {
        const char *cmd;
        QJsonObject params;
        const char *code;
    };
    // A required parameter that is absent gives missing_param, one that is present but unusable
    // gives invalid_param, and an id that matches nothing, empty or shaped like a path, gives
    // not_found. Line breaks are folded in a title but refused in an area id, and a title with
    // nothing but white space is refused. "t-1 t-2" cannot be one task id, because :REF_TASKS:
    // separates ids by spaces. File URIs must be absolute and free of "..".
    const QList<Case> cases{
        {"update_reference", {{"ref_id", "r-nothing"}, {"title", "X"}}, "not_found"},
        {"access_reference", {{"ref_id", "r-nothing"}}, "not_found"},
        {"archive_reference", {{"ref_id", ""}}, "not_found"},
        {"delete_reference", {{"ref_id", "../References.org"}}, "not_found"},
        {"delete_reference", {}, "missing_param"},
        {"create_reference", {{"title", "No type"}}, "missing_param"},
        {"create_reference", {{"type", "folder"}, {"title", "X"}}, "invalid_param"},
        {"create_reference", {{"type", "../../etc"}, {"title", "X"}}, "invalid_param"},
        {"create_reference", {{"type", "note"}, {"title", " \n\t "}}, "invalid_param"},
        {"create_reference", {{"type", "note"}, {"title", QJsonArray{"X"}}}, "invalid_param"},
        {"create_reference", {{"type", "file"}, {"title", "X"}, {"uri", "file://../../etc/passwd"}}, "invalid_param"},
        {"create_reference", {{"type", "file"}, {"title", "X"}, {"uri", "Documents/x.pdf"}}, "invalid_param"},
        {"create_reference", {{"type", "file"}, {"title", "X"}, {"uri", "/srv/a/../b.pdf"}}, "invalid_param"},
        {"create_reference", {{"type", "note"}, {"title", "X"}, {"area_id", "home\n:END:"}}, "invalid_param"},
        {"create_reference", {{"type", "note"}, {"title", "X"}, {"task_ids", QJsonArray{"t-1 t-2"}}}, "invalid_param"},
        {"create_reference", {{"type", "note"}, {"title", "X"}, {"metadata", "pages=3"}}, "invalid_param"},
        {"update_reference", {{"ref_id", "r-policy"}, {"status", "done"}}, "invalid_param"},
        {"update_reference", {{"ref_id", "r-policy"}, {"title", "\r\n"}}, "invalid_param"},
        {"update_reference", {{"ref_id", "r-policy"}, {"uri", "../policy.pdf"}}, "invalid_param"},
        {"update_reference", {{"ref_id", "r-policy"}, {"tags", 5}}, "invalid_param"},
    };
    for (const Case &c : cases) {
        // reply() is used instead of ok() because the whole answer matters here: success, code,
        // error and data.
        const QJsonObject r = reply(QString::fromLatin1(c.cmd), c.params);
        // All cases run through the same lines, so each message has to name the command and its
        // parameters.
        const QString what = QString::fromLatin1(c.cmd) + " " + QJsonDocument(c.params).toJson(QJsonDocument::Compact);
        EXPECT_FALSE(r.value("success").toBool(true)) << what.toStdString();
        EXPECT_EQ(r.value("code").toString(), QString::fromLatin1(c.code)) << what.toStdString();
        EXPECT_FALSE(r.value("error").toString().isEmpty()) << what.toStdString();
        EXPECT_TRUE(r.value("data").isNull()) << what.toStdString();
    }
    EXPECT_EQ(read("References.org"), before);
    // Hidden files are listed too, so a leftover dot file would show. Folders such as Docs are not
    // part of this list, and the names come sorted.
    EXPECT_EQ(QDir(gtd(QString())).entryList(QDir::Files | QDir::Hidden),
              (QStringList{"Archive.org", "Inbox.org", "References.org"})); // no temporary file left
}

TEST_F(GtdReferenceTest, ATitleWithLineBreaksStaysOneHeading)
{
    start();
    // Dropped text becomes the title as it is: it must not add headings or drawer lines.
    const QString id = ok(QStringLiteral("create_reference"),
                          {{"type", "note"}, {"title", "Line one\n* TODO Line two\n:END: :x:"}}).toObject()
                           .value("ref_id").toString();
    // The three escaped bytes are U+A789 in UTF-8, a letter that looks like a colon. It replaces
    // the last colon, because a heading ending in ":x:" would be read as having the tag x; the
    // title stays readable and the tag list below stays empty.
    EXPECT_TRUE(readNormalised("References.org", id).startsWith("* Line one * TODO Line two :END: :x\xea\x9e\x89\n:PROPERTIES:\n:ID: ID\n"));
    ASSERT_EQ(references().size(), 1);
    EXPECT_EQ(reference(id).value("tags").toArray(), QJsonArray());
    // The count is that of the headings the inbox had from the start, so no part of the title
    // arrived there as a task.
    EXPECT_EQ(read("Inbox.org").count("* "), 3);
}

TEST_F(GtdReferenceTest, ReferencesNeverShowUpAsTasks)
{
    start();
    const QJsonArray tasksBefore = ok(QStringLiteral("tasks")).toArray();
    const QJsonObject metricsBefore = ok(QStringLiteral("metrics")).toObject();
    // A title that starts with a keyword is still the title, and still no task.
    const QString id = ok(QStringLiteral("create_reference"), {{"type", "note"}, {"title", "TODO list ideas"}}).toObject()
                           .value("ref_id").toString();
    // Linked to a project on purpose: a reference must not change the figures of the project
    // either.
    ok(QStringLiteral("create_reference"), {{"type", "url"}, {"title", "NEXT steps"}, {"project_id", "p-fence"}});
    EXPECT_EQ(reference(id).value("title").toString(), "TODO list ideas");
    ok(QStringLiteral("update_reference"), {{"ref_id", id}, {"title", "DONE reading"}});
    // The created file begins with the heading itself, without a #+TITLE line, and the keyword in
    // the title is written as plain text.
    EXPECT_TRUE(read("References.org").startsWith("* DONE reading\n"));
    EXPECT_EQ(reference(id).value("title").toString(), "DONE reading");

    EXPECT_EQ(ok(QStringLiteral("tasks")).toArray(), tasksBefore);
    EXPECT_EQ(ok(QStringLiteral("inbox_tasks")).toArray().size(), 3);
    QJsonObject metricsAfter = ok(QStringLiteral("metrics")).toObject();
    QJsonObject expected = metricsBefore;
    // The counts stay; the change is counted all the same, so that the
    // screens showing references hear of it.
    EXPECT_GT(metricsAfter.value("generation").toInteger(), expected.value("generation").toInteger());
    // These two move with every counted change, so they are taken out of both objects before the
    // rest is compared.
    for (const char *key : {"updated_at", "generation"}) {
        metricsAfter.remove(QLatin1String(key));
        expected.remove(QLatin1String(key));
    }
    EXPECT_EQ(metricsAfter, expected);
}

TEST_F(GtdReferenceTest, ACopiedHeadingIsAReferenceOfItsOwn)
{
    // The user copied a reference by hand, :ID: included.
    const QByteArray copy = "* Receipt\n:PROPERTIES:\n:ID: r-same\n:REF_TYPE: note\n:END:\nFirst.\n"
                            "* Receipt copy\n:PROPERTIES:\n:ID: r-same\n:REF_TYPE: note\n:END:\nSecond.\n";
    home->writeFile(QStringLiteral("Documents/GTD/References.org"), copy);
    start();
    const QJsonArray all = references();
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.at(0).toObject().value("ref_id").toString(), "r-same");
    // The first heading in the file keeps the id, and the second is told apart by "~2". That
    // suffix appears in answers only; the file still says r-same twice.
    EXPECT_EQ(all.at(1).toObject().value("ref_id").toString(), "r-same~2");

    // A change gives the copy an id of its own and says so.
    const QString fresh = ok(QStringLiteral("archive_reference"), {{"ref_id", "r-same~2"}}).toObject()
                              .value("ref_id").toString();
    // The answer must carry the new id, since the client asked with "r-same~2" and could not find
    // the copy under its new id otherwise.
    EXPECT_EQ(fresh.size(), 36);
    // Just the copy gets a new :ID:, status and stamp; the original keeps its id, so links to
    // r-same still lead to it.
    EXPECT_EQ(readNormalised("References.org", fresh),
              QByteArray("* Receipt\n:PROPERTIES:\n:ID: r-same\n:REF_TYPE: note\n:END:\nFirst.\n"
                         "* Receipt copy\n:PROPERTIES:\n:ID: ID\n:REF_TYPE: note\n:REF_STATUS: archived\n"
                         ":MODIFIED: [NOW]\n:END:\nSecond.\n"));
    // Deleting by the copy's id removes the copy, never the original.
    home->writeFile(QStringLiteral("Documents/GTD/References.org"), copy);
    // The file was put back while the service was running, so the request has to work on the
    // present text, where the copy is "r-same~2" again and not the id it was given above.
    ok(QStringLiteral("delete_reference"), {{"ref_id", "r-same~2"}});
    EXPECT_EQ(read("References.org"), QByteArray("* Receipt\n:PROPERTIES:\n:ID: r-same\n:REF_TYPE: note\n:END:\nFirst.\n"));
}

TEST_F(GtdReferenceTest, RenamingAnAreaRewritesReferenceLinks)
{
    startWithReferences();
    ok(QStringLiteral("rename_area"), {{"old_id", "personal"}, {"new_id", "home"}});
    QByteArray expected = referencesOrg(policyPath());
    // Just the link changes and its alignment is kept. :MODIFIED: stays as it was, and so does the
    // tag :home: on the same entry, although it equals the new area id.
    expected.replace(":AREA:          personal\n", ":AREA:          home\n");
    EXPECT_EQ(read("References.org"), expected);
    EXPECT_EQ(reference("r-policy").value("area_id").toString(), "home");
}

} // namespace
