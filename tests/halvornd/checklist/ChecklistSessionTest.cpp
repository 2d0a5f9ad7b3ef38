/*
 * Drives checklist runs through their life: start, toggle, refresh, complete, and the active and
 * history queries. A run is a heading with a property drawer and checkbox lines in a file under
 * Checklists/Runs named after the checklist's slug, and later runs join the same file. The tests
 * take the session_id from the start reply and pass it to the later commands, then compare both
 * the reply and the file's bytes. Templates and older runs are written before start() is called,
 * and snapshots show which files a command left alone.
 */
#include "ChecklistFixture.h"

#include <QDateTime>
#include <QJsonDocument>

namespace {

class ChecklistSessionTest : public ChecklistFixture
{
protected:
    // Relative to the GTD root, the form that read() takes and that snapshot() uses for its keys.
    QString runPath() const { return QStringLiteral("Checklists/Runs/weekly-review.org"); }
};

// An empty item leaves the item_id key out altogether instead of sending an empty one, which is
// how the missing_param case for toggle is made.
QJsonObject sid(const QString &session, const QString &item = {})
{
    QJsonObject o{{QStringLiteral("session_id"), session}};
    if (!item.isEmpty())
        o.insert(QStringLiteral("item_id"), item);
    return o;
}

} // namespace

// The whole life of a run, with the exact bytes of both checklist files after
// each step and every other file of the root untouched.
TEST_F(ChecklistSessionTest, StartToggleCompleteWritesExactlyTheRun)
{
    start();
    const auto ids = itemIds(QStringLiteral("weekly-review"));
    // Eight of these ten end up in the run. The other two come from the Travel branch, which a
    // plain start leaves out.
    ASSERT_EQ(ids.size(), 10);
    const QString gc = ids.value(QStringLiteral("Get clear")), co = ids.value(QStringLiteral("Collect loose papers and materials")),
                  eh = ids.value(QStringLiteral("Empty your head")), ps = ids.value(QStringLiteral("Projects started or waiting")),
                  cr = ids.value(QStringLiteral("Calls to return")), gu = ids.value(QStringLiteral("Get current")),
                  ru = ids.value(QStringLiteral("Review upcoming calendar"));
    // Taken after the ids were asked for and before the run starts, so the comparison below covers
    // just what start does.
    const auto before = snapshot();
    // Read before the run starts, because start runs the item's query and stores the result; both
    // must see the same inbox.
    const qint64 inbox = ok(QStringLiteral("metrics")).toObject().value(QStringLiteral("inbox")).toInteger();

    const QJsonObject session = cl(QStringLiteral("start"), {{QStringLiteral("id"), QStringLiteral("weekly-review")}}).toObject();
    const QString s = session.value(QStringLiteral("session_id")).toString();
    ASSERT_EQ(s.size(), 36);

    // Heading items of the run that had no :ID: now carry their (unchanged) id.
    const QByteArray tmpl = QByteArray(weeklyReview)
                                .replace("* Get clear\n", "* Get clear\n:PROPERTIES:\n:ID: " + gc.toUtf8() + "\n:END:\n")
                                .replace("materials\n", "materials\n:PROPERTIES:\n:ID: " + co.toUtf8() + "\n:END:\n")
                                .replace("head\n", "head\n:PROPERTIES:\n:ID: " + eh.toUtf8() + "\n:END:\n")
                                .replace("* Get current\n", "* Get current\n:PROPERTIES:\n:ID: " + gu.toUtf8() + "\n:END:\n")
                                .replace(":optional:\n", ":optional:\n:PROPERTIES:\n:ID: " + ru.toUtf8() + "\n:END:\n");
    // The expected text differs from the template only by five added drawers. The inbox item keeps
    // the id it had, the checkbox lines get none in the file, and the Travel branch is untouched.
    // Each replaced piece of text occurs once in the template, which matters because replace()
    // changes every occurrence.
    EXPECT_EQ(read(QStringLiteral("Checklists/weekly-review.org")), tmpl);
    // Ids handed out before they were in the file must still hold now, for headings and checkbox
    // items alike; otherwise a client's earlier ids would stop matching the run.
    EXPECT_EQ(itemIds(QStringLiteral("weekly-review")), ids);

    auto link = [](const QString &id, const char *title) { return "[[id:" + id.toUtf8() + "][" + title + "]]"; };
    // Nesting is two spaces per level, so the checkbox items at level 3 are indented by four. The
    // optional item is included. A dynamic item carries its value in braces after the link.
    QByteArray run = "* Weekly review \xE2\x80\x94 NOW\n"
                     ":PROPERTIES:\n"
                     ":SESSION_ID:   " + s.toUtf8() + "\n"
                     ":CHECKLIST_ID: 3d0e5a8c-5d0a-4b61-9c6f-1f7b0c2a4e77\n"
                     ":STARTED:      [NOW]\n"
                     ":ARCHIVED:     nil\n"
                     ":END:\n"
                     "- [ ] " + link(gc, "Get clear") + "\n"
                     "  - [ ] " + link(co, "Collect loose papers and materials") + "\n"
                     "  - [ ] " + link(QStringLiteral("8a1f-inbox"), "Get inbox to zero") + " {value: " + QByteArray::number(inbox) + "}\n"
                     "  - [ ] " + link(eh, "Empty your head") + "\n"
                     "    - [ ] " + link(ps, "Projects started or waiting") + "\n"
                     "    - [ ] " + link(cr, "Calls to return") + "\n"
                     "- [ ] " + link(gu, "Get current") + "\n"
                     "  - [ ] " + link(ru, "Review upcoming calendar") + "\n";
    EXPECT_EQ(normalised(read(runPath())), run);

    // The template is removed from both sides because start added ids to it, and the run file from
    // the later side alone because it did not exist before.
    auto after = snapshot();
    after.remove(QStringLiteral("Checklists/weekly-review.org"));
    after.remove(runPath());
    auto expected = before;
    expected.remove(QStringLiteral("Checklists/weekly-review.org"));
    EXPECT_EQ(after, expected);

    // The session reply: sections are not counted, the dynamic value is a number.
    EXPECT_EQ(session.value(QStringLiteral("checklist_id")).toString(), QStringLiteral("3d0e5a8c-5d0a-4b61-9c6f-1f7b0c2a4e77"));
    EXPECT_EQ(session.value(QStringLiteral("checklist_slug")).toString(), QStringLiteral("weekly-review"));
    // Eight lines less the three that have children: Get clear, Empty your head and Get current.
    EXPECT_EQ(session.value(QStringLiteral("total_count")).toInt(), 5);
    EXPECT_EQ(session.value(QStringLiteral("completed_at")).toString(), QString());
    EXPECT_TRUE(session.value(QStringLiteral("started_at")).toString().endsWith(QLatin1Char('Z')));
    const QJsonArray items = session.value(QStringLiteral("items")).toArray();
    ASSERT_EQ(items.size(), 8);
    EXPECT_EQ(items.at(2).toObject().value(QStringLiteral("cached_value")), QJsonValue(inbox));
    // Index 4 is Projects started or waiting, so a checkbox line has the heading above it as its
    // parent. A top-level item has no parent_id key at all.
    EXPECT_EQ(items.at(4).toObject().value(QStringLiteral("parent_id")).toString(), eh);
    EXPECT_EQ(items.at(4).toObject().value(QStringLiteral("level")).toInt(), 3);
    EXPECT_FALSE(items.at(0).toObject().contains(QStringLiteral("parent_id")));

    // Tick on, off and on again: the box and the stamp change, nothing else.
    const QJsonObject t1 = cl(QStringLiteral("toggle"), sid(s, co)).toObject();
    // One of five gives 0.2. Whole objects are compared, so an extra key in the reply would fail
    // here too.
    EXPECT_EQ(t1, (QJsonObject{{QStringLiteral("completed"), true}, {QStringLiteral("session_progress"), 0.2},
                               {QStringLiteral("completed_count"), 1}, {QStringLiteral("total_count"), 5}}));
    const QByteArray unticked = "  - [ ] " + link(co, "Collect loose papers and materials") + "\n";
    const QByteArray ticked = "  - [X] " + link(co, "Collect loose papers and materials") + " [NOW]\n";
    // The replacement works on a copy, because run must keep the unticked text for the check after
    // the second toggle.
    EXPECT_EQ(normalised(read(runPath())), QByteArray(run).replace(unticked, ticked));
    EXPECT_FALSE(cl(QStringLiteral("toggle"), sid(s, co)).toObject().value(QStringLiteral("completed")).toBool());
    // Unticking removes the stamp as well as the mark, which brings back the earlier text exactly.
    EXPECT_EQ(normalised(read(runPath())), run);
    cl(QStringLiteral("toggle"), sid(s, co));
    // From here on run itself holds the ticked line and serves as the baseline for the completed
    // file.
    run.replace(unticked, ticked);

    const QJsonObject active = cl(QStringLiteral("active"), {{QStringLiteral("id"), QStringLiteral("weekly-review")}}).toObject();
    EXPECT_EQ(active.value(QStringLiteral("session_id")).toString(), s);
    EXPECT_EQ(active.value(QStringLiteral("completed_count")).toInt(), 1);

    // A run can be completed with items still open: the rate stays at one of five, and the open
    // boxes are not ticked.
    const QJsonObject done = cl(QStringLiteral("complete"), sid(s)).toObject();
    EXPECT_EQ(done, (QJsonObject{{QStringLiteral("completed"), true}, {QStringLiteral("session_id"), s},
                                 {QStringLiteral("completion_rate"), 0.2}}));
    // The completion stamp goes directly below the start stamp, ahead of :ARCHIVED:, and is the
    // only line added.
    run.replace(":STARTED:      [NOW]\n", ":STARTED:      [NOW]\n:COMPLETED:    [NOW]\n");
    EXPECT_EQ(normalised(read(runPath())), run);
    // Completing again changes nothing.
    EXPECT_TRUE(cl(QStringLiteral("complete"), sid(s)).toObject().value(QStringLiteral("completed")).toBool());
    EXPECT_EQ(normalised(read(runPath())), run);

    // A completed run is no longer active. The request then fails with not_found instead of
    // returning an empty result, so the whole reply is needed to read code and error.
    const QJsonObject none = clReply(QStringLiteral("active"), {{QStringLiteral("id"), QStringLiteral("weekly-review")}});
    EXPECT_EQ(none.value(QStringLiteral("code")).toString(), QStringLiteral("not_found"));
    EXPECT_EQ(none.value(QStringLiteral("error")).toString(), QStringLiteral("No active session"));

    const QJsonArray history = cl(QStringLiteral("history"), {{QStringLiteral("id"), QStringLiteral("weekly-review")},
                                                              {QStringLiteral("limit"), 10}}).toArray();
    ASSERT_EQ(history.size(), 1);
    const QJsonObject h = history.at(0).toObject();
    EXPECT_EQ(h.value(QStringLiteral("session_id")).toString(), s);
    EXPECT_EQ(h.value(QStringLiteral("completion_rate")).toDouble(), 0.2);
    // The run's stamps have whole minutes: started and completed within the
    // test, they are the same minute or, across a minute's turn, the next.
    const QDateTime startedAt = QDateTime::fromString(h.value(QStringLiteral("started_at")).toString(), Qt::ISODate);
    const QDateTime completedAt = QDateTime::fromString(h.value(QStringLiteral("completed_at")).toString(), Qt::ISODate);
    ASSERT_TRUE(startedAt.isValid() && completedAt.isValid()) << QJsonDocument(h).toJson().constData();
    EXPECT_GE(startedAt.secsTo(completedAt), 0);
    EXPECT_LE(startedAt.secsTo(completedAt), 60);
    // Gives 0 when both stamps fall in one minute and 1 when the minute turned between them.
    EXPECT_EQ(h.value(QStringLiteral("duration_minutes")).toInt(), startedAt.secsTo(completedAt) / 60);
    EXPECT_FALSE(h.value(QStringLiteral("archived")).toBool());
}

// Starts from a file with two completed runs, oldest first, whose items a and b are not in the
// template. The second run also lacks :CHECKLIST_ID: and :ARCHIVED:, and must still be listed.
TEST_F(ChecklistSessionTest, StartResumesTheActiveRunAndHistoryIsNewestFirst)
{
    home->writeFile(QStringLiteral("Documents/GTD/Checklists/Runs/weekly-review.org"),
                    "* Weekly review \xE2\x80\x94 2026-03-06 Fri 16:00\n"
                    ":PROPERTIES:\n"
                    ":SESSION_ID:   old-1\n"
                    ":CHECKLIST_ID: 3d0e5a8c-5d0a-4b61-9c6f-1f7b0c2a4e77\n"
                    ":STARTED:      [2026-03-06 Fri 16:00]\n"
                    ":COMPLETED:    [2026-03-06 Fri 16:47]\n"
                    ":ARCHIVED:     nil\n"
                    ":END:\n"
                    "- [X] [[id:a][A]] [2026-03-06 Fri 16:05]\n"
                    "- [ ] [[id:b][B]]\n"
                    "* Weekly review \xE2\x80\x94 2026-03-13 Fri 09:00\n"
                    ":PROPERTIES:\n"
                    ":SESSION_ID:   old-2\n"
                    ":STARTED:      [2026-03-13 Fri 09:00]\n"
                    ":COMPLETED:    [2026-03-13 Fri 11:05]\n"
                    ":END:\n"
                    "- [X] [[id:a][A]] [2026-03-13 Fri 09:05]\n"
                    "- [X] [[id:b][B]] [2026-03-13 Fri 09:06] {value: 7}\n");
    start();
    // By slug and by checklist_id alike; the limit is honoured.
    const QJsonArray all = cl(QStringLiteral("history"), {{QStringLiteral("id"), QStringLiteral("3d0e5a8c-5d0a-4b61-9c6f-1f7b0c2a4e77")}}).toArray();
    ASSERT_EQ(all.size(), 2);
    // The file holds old-1 first, so the reply has to reverse the order.
    EXPECT_EQ(all.at(0).toObject().value(QStringLiteral("session_id")).toString(), QStringLiteral("old-2"));
    // From 09:00 to 11:05 is 125 minutes.
    EXPECT_EQ(all.at(0).toObject().value(QStringLiteral("duration_minutes")).toInt(), 125);
    // Both boxes of old-2 are ticked, which gives 1.0, and one of two in old-1 gives 0.5. The rate
    // comes from the run's own lines, not from the template's present items.
    EXPECT_EQ(all.at(0).toObject().value(QStringLiteral("completion_rate")).toDouble(), 1.0);
    // The stamp's 09:00 comes back as 09:00:00Z, with no shift of the hour.
    EXPECT_EQ(all.at(0).toObject().value(QStringLiteral("started_at")).toString(), QStringLiteral("2026-03-13T09:00:00Z"));
    EXPECT_EQ(all.at(1).toObject().value(QStringLiteral("completion_rate")).toDouble(), 0.5);
    EXPECT_EQ(cl(QStringLiteral("history"), {{QStringLiteral("id"), QStringLiteral("weekly-review")}, {QStringLiteral("limit"), 1}})
                  .toArray().size(), 1);

    // Both older runs are completed, so this start has to make a new one. It leaves the older runs
    // at the top of the file.
    const QString first = cl(QStringLiteral("start"), {{QStringLiteral("id"), QStringLiteral("weekly-review")}})
                              .toObject().value(QStringLiteral("session_id")).toString();
    const QByteArray afterStart = read(QStringLiteral("Checklists/Runs/weekly-review.org"));
    EXPECT_TRUE(afterStart.startsWith("* Weekly review \xE2\x80\x94 2026-03-06 Fri 16:00\n"));
    const QString again = cl(QStringLiteral("start"), {{QStringLiteral("id"), QStringLiteral("weekly-review")}})
                              .toObject().value(QStringLiteral("session_id")).toString();
    // The second start finds the run still open, returns its id and leaves the file's bytes as
    // they were.
    EXPECT_EQ(again, first);
    EXPECT_EQ(read(QStringLiteral("Checklists/Runs/weekly-review.org")), afterStart);
}

// A dynamic value is computed at start and kept in the run, so a task created afterwards shows up
// once refresh runs the query again.
TEST_F(ChecklistSessionTest, RefreshRecomputesDynamicValues)
{
    start();
    const QString s = cl(QStringLiteral("start"), {{QStringLiteral("id"), QStringLiteral("weekly-review")}})
                          .toObject().value(QStringLiteral("session_id")).toString();
    // Nothing touches the inbox between start and this read, so it equals the value the run holds;
    // the created task then makes it one more.
    const qint64 inbox = ok(QStringLiteral("metrics")).toObject().value(QStringLiteral("inbox")).toInteger();
    ok(QStringLiteral("create"), {{QStringLiteral("title"), QStringLiteral("One more thing")}});
    const QJsonObject refreshed = cl(QStringLiteral("refresh"), sid(s)).toObject();
    EXPECT_EQ(refreshed.value(QStringLiteral("items")).toArray().at(2).toObject().value(QStringLiteral("cached_value")),
              QJsonValue(inbox + 1));
    EXPECT_TRUE(read(QStringLiteral("Checklists/Runs/weekly-review.org"))
                    .contains("[Get inbox to zero]] {value: " + QByteArray::number(inbox + 1) + "}\n"));
    // The checklist reports the value its latest run computed.
    const QJsonArray items = cl(QStringLiteral("get"), {{QStringLiteral("id"), QStringLiteral("weekly-review")}})
                                 .toObject().value(QStringLiteral("items")).toArray();
    // The same number appears as value in the checklist's items and as cached_value in the
    // session's.
    EXPECT_EQ(items.at(2).toObject().value(QStringLiteral("value")), QJsonValue(inbox + 1));
}

// Bad requests answer with a clear error and write nothing.
TEST_F(ChecklistSessionTest, BadSessionRequestsFailAndWriteNothing)
{
    start();
    // The cases need a real session, so that a wrong item fails because of the item. The snapshot
    // comes after it and therefore includes the run file.
    const QString s = cl(QStringLiteral("start"), {{QStringLiteral("id"), QStringLiteral("weekly-review")}})
                          .toObject().value(QStringLiteral("session_id")).toString();
    const auto before = snapshot();
    struct Case { const char *cmd; QJsonObject params; const char *code; };
    // A number is accepted as an id and simply matches nothing, hence not_found for 99, while an
    // object in the same kind of place is invalid_param. An id holding a path is refused before
    // any lookup result, and a limit must be a whole number.
    const QList<Case> cases{
        {"toggle", sid(s, QStringLiteral("no-such-item")), "not_found"},
        {"toggle", {{QStringLiteral("session_id"), s}, {QStringLiteral("item_id"), 99}}, "not_found"},
        {"toggle", sid(QStringLiteral("no-such-session"), QStringLiteral("8a1f-inbox")), "not_found"},
        {"toggle", sid(s), "missing_param"},
        {"toggle", {{QStringLiteral("session_id"), QJsonObject()}, {QStringLiteral("item_id"), QStringLiteral("x")}}, "invalid_param"},
        {"complete", sid(QStringLiteral("no-such-session")), "not_found"},
        {"refresh", {}, "missing_param"},
        {"start", {{QStringLiteral("id"), QStringLiteral("no-such-checklist")}}, "not_found"},
        {"start", {{QStringLiteral("id"), QStringLiteral("../Inbox")}}, "invalid_param"},
        {"active", {}, "missing_param"},
        {"history", {{QStringLiteral("id"), QStringLiteral("weekly-review")}, {QStringLiteral("limit"), 1.5}}, "invalid_param"},
        {"enable_items", {{QStringLiteral("id"), QStringLiteral("weekly-review")}}, "unknown_command"},
    };
    for (const Case &c : cases) {
        const QJsonObject r = clReply(QLatin1String(c.cmd), c.params);
        EXPECT_FALSE(r.value(QStringLiteral("success")).toBool()) << c.cmd;
        EXPECT_EQ(r.value(QStringLiteral("code")).toString(), QLatin1String(c.code))
            << c.cmd << " " << QJsonDocument(c.params).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_FALSE(r.value(QStringLiteral("error")).toString().isEmpty());
    }
    EXPECT_EQ(snapshot(), before);
}

// CRLF, no final line break, links and brackets in titles: the template keeps
// its form and the run's lines still read back.
TEST_F(ChecklistSessionTest, OddTemplateFilesKeepTheirForm)
{
    // The first lines end in CRLF and the last has no line break, so both the added lines and the
    // end of the file can be checked.
    home->writeFile(QStringLiteral("Documents/GTD/Checklists/odd.org"),
                    "#+TITLE: Odd\r\n* Read [[https://example.org][the guide]] [2/3]\r\n* Last]] one");
    start();
    const QJsonObject session = cl(QStringLiteral("start"), {{QStringLiteral("id"), QStringLiteral("odd")}}).toObject();
    const QJsonArray items = session.value(QStringLiteral("items")).toArray();
    ASSERT_EQ(items.size(), 2);
    // A link is reduced to its description, and the remaining square brackets become round ones,
    // since the run puts the title inside [[id:…][…]], where a stray ]] would end the link early.
    EXPECT_EQ(items.at(0).toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Read the guide (2/3)"));
    EXPECT_EQ(items.at(1).toObject().value(QStringLiteral("title")).toString(), QStringLiteral("Last)) one"));
    const QString first = items.at(0).toObject().value(QStringLiteral("item_id")).toString();
    const QString last = items.at(1).toObject().value(QStringLiteral("item_id")).toString();
    const QString id = session.value(QStringLiteral("checklist_id")).toString();
    // Added lines take the file's CRLF, the checklist id goes below the title, and the headings
    // keep their original brackets. The file still ends without a line break, now after the last
    // :END:.
    EXPECT_EQ(read(QStringLiteral("Checklists/odd.org")),
              "#+TITLE: Odd\r\n#+CHECKLIST_ID: " + id.toUtf8() + "\r\n* Read [[https://example.org][the guide]] [2/3]\r\n"
              ":PROPERTIES:\r\n:ID: " + first.toUtf8() + "\r\n:END:\r\n* Last]] one\r\n:PROPERTIES:\r\n:ID: " + last.toUtf8() + "\r\n:END:");
    // Ticking the item whose title held ]] shows that its line can be found again by id; one of
    // two gives 0.5.
    const QJsonObject t = cl(QStringLiteral("toggle"), sid(session.value(QStringLiteral("session_id")).toString(), last)).toObject();
    EXPECT_TRUE(t.value(QStringLiteral("completed")).toBool());
    EXPECT_EQ(t.value(QStringLiteral("session_progress")).toDouble(), 0.5);
}

// A template's QUERY is text from a file: only read commands of the gtd
// module run; anything else gives no value and changes nothing.
TEST_F(ChecklistSessionTest, QueriesRunOnlyReadCommands)
{
    // Every heading already has an :ID:, so start adds only the checklist id to this file. The
    // third query names the gtd module but a command that writes, so the module's name alone is
    // not enough for a query to run.
    home->writeFile(QStringLiteral("Documents/GTD/Checklists/sneaky.org"),
                    "* Harmless\n:PROPERTIES:\n:ID: q1\n:TYPE: dynamic\n:QUERY: gtd tasks count\n:END:\n"
                    "* Delete\n:PROPERTIES:\n:ID: q2\n:TYPE: dynamic\n:QUERY: checklist delete weekly-review\n:END:\n"
                    "* Create\n:PROPERTIES:\n:ID: q3\n:TYPE: dynamic\n:QUERY: gtd create title\n:END:\n"
                    "* Config\n:PROPERTIES:\n:ID: q4\n:TYPE: dynamic\n:QUERY: config save x\n:END:\n");
    start();
    const auto before = snapshot();
    // Counted before the run starts, as the number the first query has to produce.
    const qint64 tasks = ok(QStringLiteral("tasks")).toArray().size();
    const QJsonArray items = cl(QStringLiteral("start"), {{QStringLiteral("id"), QStringLiteral("sneaky")}})
                                 .toObject().value(QStringLiteral("items")).toArray();
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items.at(0).toObject().value(QStringLiteral("cached_value")), QJsonValue(tasks));
    // The key must be absent, so a refused query cannot be mistaken for one that counted zero.
    for (int i = 1; i < 4; ++i)
        EXPECT_FALSE(items.at(i).toObject().contains(QStringLiteral("cached_value"))) << i;
    auto after = snapshot();
    after.remove(QStringLiteral("Checklists/Runs/sneaky.org"));
    after.remove(QStringLiteral("Checklists/sneaky.org")); // its checklist id is written at start
    auto expected = before;
    expected.remove(QStringLiteral("Checklists/sneaky.org"));
    // Weekly-review.org is still part of this comparison, so a delete carried out by the second
    // query would show here, as would a task added by the third.
    EXPECT_EQ(after, expected);
}
