/*
 * Checks the rules behind the References screens on values built in memory, with no halvornd and
 * no widgets. Replies and models go into the snapshot, filter, link-edit, opener and drop-message
 * functions, and the results are compared directly, often through tables of cases. The small
 * helpers at the top build a reference from JSON and reduce a list to its ids, so that one
 * comparison covers both membership and order. The tests share no state; only the one about
 * opening needs real files, which it makes in a temporary folder.
 */
#include "base/L.h"
#include "references/ReferenceDropCreator.h"
#include "references/ReferenceFilter.h"
#include "references/ReferenceLinkEdit.h"
#include "references/ReferenceOpener.h"
#include "references/ReferencesSnapshot.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace ReferenceLogicTestFile {

GTDReferenceModel ref(const QString &id, const QString &title, const QString &modified = {},
                      const QString &created = {})
{
    // The dates are put in only when given, so a reference without them lacks the keys altogether,
    // instead of carrying empty strings.
    QJsonObject o{{QStringLiteral("ref_id"), id}, {QStringLiteral("title"), title}};
    if (!modified.isEmpty())
        o.insert(QStringLiteral("modified_at"), modified);
    if (!created.isEmpty())
        o.insert(QStringLiteral("created_at"), created);
    return GTDReferenceModel::fromJson(o);
}

QStringList ids(const QList<GTDReferenceModel> &references)
{
    QStringList out;
    for (const GTDReferenceModel &r : references)
        out << r.refId;
    return out;
}

TEST(ReferenceList, StatusesAndSectionsFromAReply)
{
    // Five entries give four models: the bare string is skipped. A missing status ("b") and an
    // unknown one ("c") both count as inbox, so such references still show up in a section.
    const QByteArray reply = R"({"references":[
        {"ref_id":"a","title":"A","status":"filed"},
        {"ref_id":"b","title":"B"},
        {"ref_id":"c","title":"C","status":"somewhere"},
        {"ref_id":"d","title":"D","status":"archived"},
        "not an object"]})";
    const QList<GTDReferenceModel> refs =
        ReferencesSnapshot::referencesFromReply(QJsonDocument::fromJson(reply).object());
    ASSERT_EQ(refs.size(), 4);
    EXPECT_EQ(ids(ReferenceFilter::withStatus(refs, GTDReferenceStatus::inbox)), (QStringList{"b", "c"}));
    EXPECT_EQ(ids(ReferenceFilter::withStatus(refs, GTDReferenceStatus::filed)), QStringList{"a"});
    EXPECT_EQ(ids(ReferenceFilter::withStatus(refs, GTDReferenceStatus::archived)), QStringList{"d"});
    // An array where an object is expected gives an empty list, not a failure.
    EXPECT_TRUE(ReferencesSnapshot::referencesFromReply(QJsonValue(QJsonArray())).isEmpty());
}

TEST(ReferenceList, SearchLooksAtTitleContentAndTagsOnly)
{
    // Each field gets words of its own, so a hit or a miss tells which field was searched.
    GTDReferenceModel r = ref(QStringLiteral("1"), QStringLiteral("Insurance Policy"));
    r.uri = QStringLiteral("https://secret-host.example/x");
    r.content = QStringLiteral("renewal in March");
    r.tags = {QStringLiteral("paperwork")};
    struct Case {
        QString search;
        bool found;
    };
    // The search text is taken as typed, without trimming: one space is found because the title
    // contains one, two in a row occur in no field, and an empty text lets everything through.
    // "paper" matches inside the tag "paperwork".
    const QList<Case> cases = {{QStringLiteral("insurance"), true}, {QStringLiteral("MARCH"), true},
                               {QStringLiteral("paper"), true},     {QStringLiteral("secret-host"), false},
                               {QStringLiteral(" "), true},         {QStringLiteral("  "), false},
                               {QString(), true}};
    for (const Case &c : cases) {
        ReferenceFilter filter;
        filter.searchText = c.search;
        EXPECT_EQ(filter.apply({r}).size(), c.found ? 1 : 0) << c.search.toStdString();
    }
}

TEST(ReferenceList, FiltersAndDateOrder)
{
    QList<GTDReferenceModel> refs = {
        ref(QStringLiteral("old"), QStringLiteral("old"), QStringLiteral("2024-01-01T10:00:00Z")),
        ref(QStringLiteral("undated1"), QStringLiteral("u1")),
        ref(QStringLiteral("new"), QStringLiteral("new"), QString(), QStringLiteral("2024-06-01T10:00:00Z")),
        // modified earlier than "new" was created, although created later: only the first date counts
        ref(QStringLiteral("mid"), QStringLiteral("mid"), QStringLiteral("2024-03-01T10:00:00Z"),
            QStringLiteral("2024-09-01T10:00:00Z")),
        ref(QStringLiteral("undated2"), QStringLiteral("u2")),
    };
    ReferenceFilter all;
    // The sorting date is the modified one, or the created one if there is no other. That gives
    // new June, mid March and old January; by its creation in September mid would have come first.
    // References without a date go last and keep the order they came in.
    EXPECT_EQ(ids(all.apply(refs)), (QStringList{"new", "mid", "old", "undated1", "undated2"}));

    // refs[0] is "old" and refs[2] is "new", by their place in the list above and not by the
    // sorted order.
    refs[0].links.projectId = QStringLiteral("p1");
    refs[0].type = GTDReferenceType::url;
    refs[2].links.areaId = QStringLiteral("home");
    ReferenceFilter project;
    project.projectId = QStringLiteral("p1");
    EXPECT_EQ(ids(project.apply(refs)), QStringList{"old"});
    // The same filter with another id: a project that no reference links to gives an empty list,
    // not the unfiltered one.
    project.projectId = QStringLiteral("p2");
    EXPECT_TRUE(project.apply(refs).isEmpty());
    ReferenceFilter area;
    area.areaId = QStringLiteral("home");
    EXPECT_EQ(ids(area.apply(refs)), QStringList{"new"});
    ReferenceFilter type;
    type.type = GTDReferenceType::url;
    EXPECT_EQ(ids(type.apply(refs)), QStringList{"old"});
}

TEST(ReferenceList, NamesOfLinksAndOpenProjects)
{
    GTDAreaModel home;
    home.id = QStringLiteral("home");
    home.name = QStringLiteral("Home & Family");
    GTDProjectModel kitchen;
    kitchen.id = QStringLiteral("p1");
    kitchen.title = QStringLiteral("Kitchen");
    // A copy that keeps the title "Kitchen", so only the state can decide which of the three
    // stays.
    GTDProjectModel done = kitchen;
    done.id = QStringLiteral("p2");
    done.state = QStringLiteral("done");
    GTDProjectModel cancelled = kitchen;
    cancelled.id = QStringLiteral("p3");
    // The capital letter is deliberate: the state has to be recognised in this spelling too.
    cancelled.state = QStringLiteral("Cancelled");
    const QList<GTDProjectModel> open = ReferenceFilter::openProjects({kitchen, done, cancelled});
    ASSERT_EQ(open.size(), 1);

    GTDReferenceModel r;
    struct Case {
        QString areaId, projectId;
        std::optional<QString> area, project;
    };
    // An empty id and ".." give no name at all. For an unknown id the two differ: the area shows
    // the id itself ("work"), while the project shows a general label. "p2" counts as unknown
    // because the finished project is not in the open list.
    const QList<Case> cases = {
        {QString(), QString(), std::nullopt, std::nullopt},
        {QStringLiteral(".."), QStringLiteral(".."), std::nullopt, std::nullopt},
        {QStringLiteral("home"), QStringLiteral("p1"), QStringLiteral("Home & Family"), QStringLiteral("Kitchen")},
        {QStringLiteral("work"), QStringLiteral("p2"), QStringLiteral("work"), L::References::project()},
    };
    for (const Case &c : cases) {
        r.links.areaId = c.areaId;
        r.links.projectId = c.projectId;
        EXPECT_EQ(ReferenceFilter::areaName(r, {home}), c.area) << c.areaId.toStdString();
        EXPECT_EQ(ReferenceFilter::projectName(r, open), c.project) << c.projectId.toStdString();
    }
}

TEST(ReferenceLinks, EachActionChangesOneLinkAndKeepsTheOthers)
{
    GTDReferenceModel r;
    // The order is area, project, tasks. Every expectation below starts from these same links, as
    // the edits return new links and leave the reference alone.
    r.links = {QStringLiteral("home"), QStringLiteral("p1"), {QStringLiteral("t1")}};
    EXPECT_EQ(ReferenceLinkEdit::withArea(r, QStringLiteral("work")),
              (GTDReferenceLinks{QStringLiteral("work"), QStringLiteral("p1"), {QStringLiteral("t1")}}));
    // An empty id removes the link to the project.
    EXPECT_EQ(ReferenceLinkEdit::withProject(r, QString()),
              (GTDReferenceLinks{QStringLiteral("home"), QString(), {QStringLiteral("t1")}}));
    EXPECT_EQ(ReferenceLinkEdit::withTask(r, QStringLiteral("t2")).taskIds,
              (QStringList{QStringLiteral("t1"), QStringLiteral("t2")}));
    EXPECT_EQ(ReferenceLinkEdit::withTask(r, QStringLiteral("t1")), r.links); // already linked: unchanged
    EXPECT_EQ(ReferenceLinkEdit::withoutTasks(r), (GTDReferenceLinks{QStringLiteral("home"), QStringLiteral("p1"), {}}));
}

TEST(ReferenceOpening, WhatOpensOnThisSystem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString spaced = dir.filePath(QStringLiteral("Årsrapport 2024.pdf"));
    QFile(spaced).open(QIODevice::WriteOnly);
    const QString script = dir.filePath(QStringLiteral("run.sh"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n");
        // The execute permission is what the refusal case below depends on.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // Three results are possible: a URL to open, a refusal text to show, or neither, when there is
    // simply nothing to open. An empty `opens` therefore does not by itself mean a refusal.
    struct Case {
        const char *name;
        GTDReferenceType type;
        std::optional<QString> uri;
        QUrl opens;
        QString refusal;
    };
    // Fully encoded, the space in the name becomes %20; the expected URL is built from the plain
    // path, so a target that kept the encoding as part of the name would not match.
    const QString encoded = QUrl::fromLocalFile(spaced).toString(QUrl::FullyEncoded);
    // Type and uri decide together: a mail or event opens when its uri is a file, but is refused
    // with its own text when the uri is a message or calendar link.
    const QList<Case> cases = {
        {"percent-encoded file URL reaches the file system decoded", GTDReferenceType::file, encoded,
         QUrl::fromLocalFile(spaced), {}},
        {"plain file path", GTDReferenceType::file, spaced, QUrl::fromLocalFile(spaced), {}},
        {"web link", GTDReferenceType::url, QStringLiteral("https://example.org/a"), QUrl(QStringLiteral("https://example.org/a")), {}},
        {"note with a file", GTDReferenceType::note, encoded, QUrl::fromLocalFile(spaced), {}},
        {"note without a file opens nothing", GTDReferenceType::note, QStringLiteral("some words"), QUrl(), {}},
        {"no uri opens nothing", GTDReferenceType::url, std::nullopt, QUrl(), {}},
        {"mail made elsewhere", GTDReferenceType::email, QStringLiteral("message://<abc@example.org>"), QUrl(),
         L::References::cannotOpenHere()},
        {"event made elsewhere", GTDReferenceType::event, QStringLiteral("ical://ekevent/E1"), QUrl(),
         L::References::cannotOpenHere()},
        {"saved mail file", GTDReferenceType::email, encoded, QUrl::fromLocalFile(spaced), {}},
        {"an executable file is not run", GTDReferenceType::file, QUrl::fromLocalFile(script).toString(), QUrl(),
         L::References::notOpened(QUrl::fromLocalFile(script).toString())},
        {"a script link is not followed", GTDReferenceType::url, QStringLiteral("javascript:alert(1)"), QUrl(),
         L::References::notOpened(QStringLiteral("javascript:alert(1)"))},
    };
    for (const Case &c : cases) {
        // Adds the name of the case to a failure, since all rows share the same two expectations.
        SCOPED_TRACE(c.name);
        GTDReferenceModel r;
        r.type = c.type;
        r.uri = c.uri;
        const ReferenceOpenTarget target = ReferenceOpener::target(r);
        EXPECT_EQ(target.url, c.opens);
        EXPECT_EQ(target.refusal, c.refusal);
    }
}

TEST(ReferenceDropMessages, ConfirmationShowsThirtyCharactersOfTheDroppedTitle)
{
    HalvornOutcome ok;
    ok.success = true;
    const QString thirty(30, QLatin1Char('x'));
    ReferenceDraft draft;
    draft.title = thirty;
    EXPECT_EQ(ReferenceDropCreator::screenResult(draft, ok).message, L::References::dropAdded(thirty));
    // With 31 characters the title is cut to the first 30 and three dots follow, so the shown text
    // is 33 long; exactly 30 stays whole.
    draft.title = thirty + QStringLiteral("y");
    EXPECT_EQ(ReferenceDropCreator::screenResult(draft, ok).message, L::References::dropAdded(thirty + QStringLiteral("...")));
    EXPECT_EQ(ReferenceDropCreator::screenResult(draft, ok).resetAfterMs, 2000);
    draft.title.clear();
    EXPECT_EQ(ReferenceDropCreator::screenResult(draft, ok).message, L::References::dropAdded(QString()));

    HalvornOutcome failed;
    failed.error = QStringLiteral("invalid_param: title");
    EXPECT_EQ(ReferenceDropCreator::screenResult(draft, failed).message,
              L::References::error(QStringLiteral("invalid_param: title")));
    // A failure stays on the zone for 3000 ms, a success for 2000.
    EXPECT_EQ(ReferenceDropCreator::screenResult(draft, failed).resetAfterMs, 3000);
    // An outcome with neither success nor a reason still has to say something, so the text for an
    // unknown error stands in.
    EXPECT_EQ(ReferenceDropCreator::screenResult(draft, HalvornOutcome{}).message,
              L::References::error(L::References::dropErrorUnknown()));
}

} // namespace ReferenceLogicTestFile
