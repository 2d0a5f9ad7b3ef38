/*
 * Checks the JSON built for requests, with no socket or daemon involved. A request has two forms:
 * toJson() gives the bare envelope of module, command and optional params, while toHalvornJson()
 * may add a request id. That id depends on the write scope alive at the moment of the call, not on
 * when the request was made, so the same request objects serve inside and outside scopes here. The
 * remaining tests fix the envelope's form and the exact members each named request sends.
 */
#include "JsonText.h"
#include "data/HalvornRequest.h"
#include "data/HalvornWriteScope.h"

#include <QJsonArray>
#include <gtest/gtest.h>

namespace {

// Inside a write scope each request to halvornd carries an id made of the
// action's key and its content: the same action sent again repeats the ids,
// also when the retry leaves out the requests answered the first time;
// changed input or a new key does not; outside a scope, within Outside (a
// read) and for the bridge (toJson), no id is sent.
TEST(HalvornRequest, WriteScopeIdsRepeatOnlyForTheSameAction)
{
    // Same command, different params: what tells the two apart is their content alone.
    const HalvornRequest create = HalvornRequest::gtd(QStringLiteral("create"), QJsonObject{{"title", "A"}});
    const HalvornRequest other = HalvornRequest::gtd(QStringLiteral("create"), QJsonObject{{"title", "B"}});
    // Plays one whole attempt at an action: it opens a new scope with the key, takes the ids in
    // sending order and closes the scope on return. Calling it twice with the same key is
    // therefore a retry.
    const auto ids = [](const QString &key, const QList<HalvornRequest> &requests) {
        HalvornWriteScope scope(key);
        QStringList sent;
        for (const HalvornRequest &r : requests) {
            EXPECT_FALSE(r.toJson().contains("request_id"));
            // A missing id would come out as an empty string, so the lists keep one entry for each
            // request, and the check of first[0] below notices the absence.
            sent << jsonObject(r.toHalvornJson()).value("request_id").toString();
        }
        return sent;
    };
    const QStringList first = ids("k1", {create, create});
    // Fatal, because first[0] and first[1] are read next.
    ASSERT_EQ(first.size(), 2);
    EXPECT_FALSE(first[0].isEmpty());
    EXPECT_NE(first[0], first[1]) << "two requests of one action are two changes";
    // The repeat also gets two different ids in the same order, so equal requests within one scope
    // are told apart by a count that starts again with each new scope.
    EXPECT_EQ(ids("k1", {create, create}), first);
    EXPECT_NE(ids("k1", {other}).first(), first[0]);
    EXPECT_NE(ids("k2", {create}).first(), first[0]);
    // By now the lambda's scopes have ended; none of them leaves its key behind for later
    // requests.
    EXPECT_FALSE(create.toHalvornJson().contains("request_id"));

    const HalvornRequest complete = HalvornRequest::completeTask(QStringLiteral("t1"));
    // Create stands second here and first in the retry, and still gets the same id. An id thus
    // must not depend on the place in the whole sequence, or leaving out the answered complete
    // would shift the ids of the rest.
    const QStringList whole = ids("k1", {complete, create, other});
    EXPECT_EQ(ids("k1", {create, other}), whole.mid(1)) << "a retry of the unanswered rest";
    {
        HalvornWriteScope scope(QStringLiteral("k1"));
        // Suspends the scope around it for as long as it lives, so a read made in the middle of an
        // action carries no id although the key k1 is still set.
        const HalvornWriteScope::Outside read;
        EXPECT_FALSE(create.toHalvornJson().contains("request_id"));
    }
}

TEST(HalvornRequest, EnvelopeIsOneCompactObject)
{
    const QByteArray bytes = HalvornRequest::tasks().toJson();
    // A line feed ends a request on the socket, so one inside the envelope would cut it in two.
    EXPECT_FALSE(bytes.contains('\n'));
    // Holds for this request because none of its values contains a space; a title with spaces
    // would keep them.
    EXPECT_FALSE(bytes.contains(' '));
    EXPECT_EQ(jsonObject(bytes), jsonObject(R"({"module":"gtd","cmd":"tasks"})"));
}

TEST(HalvornRequest, ParamsOnlyWhenGiven)
{
    EXPECT_FALSE(HalvornRequest::gtd(QStringLiteral("tasks")).toJson().contains("params"));
    // Compared byte for byte, which works because QJsonObject keeps its keys sorted: "cmd" comes
    // before "module" whatever the order they were put in.
    EXPECT_EQ(HalvornRequest::gtd(QStringLiteral("tasks"), QJsonObject{}).toJson(),
              QByteArray(R"({"cmd":"tasks","module":"gtd","params":{}})"));
}

TEST(HalvornRequest, Catalogue)
{
    // All three links are filled here; the "empty links" row covers the opposite, where they are
    // still sent as "" and [].
    const GTDReferenceLinks links{QStringLiteral("health"), QStringLiteral("p-1"), {QStringLiteral("t-1")}};
    struct Case {
        const char *name;
        HalvornRequest request;
        const char *expected;
    };
    // For references {} means not given and is left out, so the bare create sends just type and
    // title, while empty strings, lists and objects are given values and all seven are sent.
    // Reordering is the exception: an empty predecessor or project is dropped, as if it were
    // std::nullopt.
    const Case cases[] = {
        {"projects", HalvornRequest::projects(), R"({"module":"gtd","cmd":"projects"})"},
        {"areas", HalvornRequest::areas(), R"({"module":"gtd","cmd":"areas"})"},
        {"metrics", HalvornRequest::metrics(), R"({"module":"gtd","cmd":"metrics"})"},
        {"archived", HalvornRequest::archived(), R"({"module":"gtd","cmd":"archived"})"},
        {"inbox", HalvornRequest::inboxTasks(), R"({"module":"gtd","cmd":"inbox_tasks"})"},
        {"references", HalvornRequest::references(), R"({"module":"gtd","cmd":"references"})"},
        {"refcount", HalvornRequest::referenceInboxCount(), R"({"module":"gtd","cmd":"reference_inbox_count"})"},
        {"restore", HalvornRequest::restoreFromArchive(QStringLiteral("a1")),
         R"({"module":"gtd","cmd":"restore_from_archive","params":{"task_id":"a1"}})"},
        {"config get", HalvornRequest::configGet(), R"({"module":"config","cmd":"get"})"},
        {"config areas", HalvornRequest::configAreasList(),
         R"({"module":"config","cmd":"areas","params":{"action":"list"}})"},
        {"complete", HalvornRequest::completeTask(QStringLiteral("t1")),
         R"({"module":"gtd","cmd":"complete","params":{"task_id":"t1"}})"},
        {"links", HalvornRequest::updateReferenceLinks(QStringLiteral("r1"), links),
         R"({"module":"gtd","cmd":"update_reference","params":{"ref_id":"r1","area_id":"health","project_id":"p-1","task_ids":["t-1"]}})"},
        {"empty links", HalvornRequest::updateReferenceLinks(QStringLiteral("r1"), GTDReferenceLinks{}),
         R"({"module":"gtd","cmd":"update_reference","params":{"ref_id":"r1","area_id":"","project_id":"","task_ids":[]}})"},
        {"reorder bare", HalvornRequest::reorderTask(QStringLiteral("t1"), QString(), std::nullopt),
         R"({"module":"gtd","cmd":"reorder","params":{"task_id":"t1"}})"},
        {"reorder empty project", HalvornRequest::reorderTask(QStringLiteral("t1"), QString(), QString()),
         R"({"module":"gtd","cmd":"reorder","params":{"task_id":"t1"}})"},
        {"reorder full", HalvornRequest::reorderTask(QStringLiteral("t1"), QStringLiteral("t0"), QStringLiteral("p1")),
         R"({"module":"gtd","cmd":"reorder","params":{"task_id":"t1","after_task_id":"t0","project_id":"p1"}})"},
        {"create ref bare",
         HalvornRequest::createReference(QStringLiteral("url"), QStringLiteral("Site"), {}, {}, {}, {}, {}, {}, {}),
         R"({"module":"gtd","cmd":"create_reference","params":{"type":"url","title":"Site"}})"},
        {"create ref empties sent",
         HalvornRequest::createReference(QStringLiteral("note"), QStringLiteral("N"), QString(), QString(), QString(),
                                         QString(), QStringList(), QStringList(), QJsonObject()),
         R"({"module":"gtd","cmd":"create_reference","params":{"type":"note","title":"N","uri":"","content":"","area_id":"","project_id":"","task_ids":[],"tags":[],"metadata":{}}})"},
        {"update ref", HalvornRequest::updateReference(QStringLiteral("r1"), QStringLiteral("T"), {}, {}, {}, {},
                                                       QStringList{QStringLiteral("x")}),
         R"({"module":"gtd","cmd":"update_reference","params":{"ref_id":"r1","title":"T","tags":["x"]}})"},
        {"access", HalvornRequest::accessReference(QStringLiteral("r1")),
         R"({"module":"gtd","cmd":"access_reference","params":{"ref_id":"r1"}})"},
        {"archive ref", HalvornRequest::archiveReference(QStringLiteral("r1")),
         R"({"module":"gtd","cmd":"archive_reference","params":{"ref_id":"r1"}})"},
        {"delete ref", HalvornRequest::deleteReference(QStringLiteral("r1")),
         R"({"module":"gtd","cmd":"delete_reference","params":{"ref_id":"r1"}})"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are parsed first, so the expected texts may list their members in any order,
        // but a member too many or too few still fails.
        EXPECT_EQ(jsonObject(c.request.toJson()), jsonObject(c.expected));
    }
}

} // namespace
