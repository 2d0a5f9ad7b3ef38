/*
 * Checks edits on pseudo-random Org documents built from a fixed seed, so a failure repeats from
 * one run to the next. A generated text is parsed, its outline is recorded as one string per
 * heading, and each edit is judged by the outline it leaves and, where an inverse exists, by the
 * bytes after undoing it. Appended body text has no inverse here, so only its effect on the
 * outline and line endings is checked. A second test removes subtrees in random order until no
 * heading is left.
 */
#include "halvornd/org/OrgEditor.h"

#include <gtest/gtest.h>

#include <random>

// Generated files with every kind of line: every edit followed by its
// inverse must give back the original bytes, and no edit may change the
// outline or any other heading.
namespace {

// The generator is shared by reference and each draw advances it, so adding, dropping or
// reordering a pick changes all later documents too.
QByteArray generate(std::mt19937 &rng)
{
    // Gives 0 to n - 1, and n must be positive. The bounds used below are literals that match the
    // array sizes, so a new array entry needs its pick raised as well.
    auto pick = [&](int n) { return int(rng() % unsigned(n)); };
    const char *keywords[] = {"", "TODO ", "NEXT ", "DONE ", "PROJECT ", "WAITING ", "FOO "};
    const char *titles[] = {"Call Ann", "Pay rent [1/2]", "Link [[id:x][y]]", "Time 10:30", "", "Café ünïcode",
                            "a:b: not tags", "[#A]x"};
    const char *tags[] = {"", " :a:", "   :work:@home:", "\t:x:", " :küche:"};
    const char *bodies[] = {"plain body", "", "  - [ ] item", "#+begin_src\n* inside block\n#+end_src",
                            ":LOGBOOK:\n- note\n:END:", "\tindented\ttabs", "*bold* start"};
    const bool crlf = pick(4) == 0;
    QByteArray out;
    if (pick(3) == 0)
        out += "#+TITLE: Generated\n\nPreamble text\n";
    const int headings = 1 + pick(8);
    int level = 1;
    for (int i = 0; i < headings; ++i) {
        // The level moves by -1, 0 or +1 and is held within 1 to 5: at level 1 a draw of 0 gives
        // 0, raised to 1, and at level 5 a draw of 2 gives 6, lowered to 5.
        level = std::max(1, std::min(level + pick(3) - 1, 5));
        out += QByteArray(level, '*') + (pick(6) == 0 ? "  " : " ") + keywords[pick(7)];
        if (pick(5) == 0)
            out += "[#B] ";
        out += titles[pick(8)];
        out += tags[pick(5)];
        if (pick(6) == 0)
            out += "  ";
        out += '\n';
        // Level + 1 blanks line up with the text after the stars and one blank, as in three blanks
        // under "** ".
        const QByteArray indent = pick(3) == 0 ? QByteArray(level + 1, ' ') : QByteArray();
        switch (pick(4)) {
        case 0:
            out += indent + "SCHEDULED: <2026-03-05 Thu +1w>\n";
            break;
        case 1:
            out += indent + "DEADLINE: <2026-03-06 Fri> CLOSED: [2026-03-07 Sat 10:00]\n";
            break;
        default:
            break;
        }
        if (pick(2) == 0) {
            out += indent + ":PROPERTIES:\n" + indent + ":ID:       id-" + QByteArray::number(i) + "\n";
            if (pick(2) == 0)
                out += indent + ":Effort:   1:00\n";
            out += indent + ":END:\n";
        }
        const int lines = pick(3);
        for (int j = 0; j < lines; ++j)
            out += QByteArray(bodies[pick(7)]) + '\n';
    }
    // This has to come before the CRLF conversion: at this point the terminator is one byte,
    // whereas chopping "\r\n" by one would leave a lone "\r".
    if (pick(4) == 0)
        out.chop(1); // no final newline
    if (crlf)
        out.replace("\n", "\r\n");
    return out;
}

// The outline: level, keyword and title of every heading.
QStringList outline(const OrgDocument &doc)
{
    // The tests take these strings apart again with section(), so no generated title or tag may
    // contain '|'.
    QStringList out;
    for (int h = 0; h < doc.headingCount(); ++h)
        out << QString::number(doc.heading(h).level) + '|' + doc.keyword(h) + '|' + doc.title(h) + '|'
                   + doc.tags(h).join(u',');
    return out;
}

} // namespace

TEST(OrgRoundTrip, EditsAndTheirInversesGiveBackTheBytes)
{
    std::mt19937 rng(20260305);
    const OrgEditor editor;
    for (int round = 0; round < 300; ++round) {
        const QByteArray text = generate(rng);
        const OrgDocument doc(text);
        const QStringList before = outline(doc);
        // Each edit starts from doc, which is not modified, so the edits don't build on one
        // another. The index h stays valid in the edited copies because none of these edits adds,
        // removes or moves a heading.
        for (int h = 0; h < doc.headingCount(); ++h) {
            SCOPED_TRACE(std::string("round ") + std::to_string(round) + " heading " + std::to_string(h) + "\n"
                         + text.toStdString());
            auto check = [&](const OrgDocument &changed, const QStringList &expectedOutline, const char *what) {
                SCOPED_TRACE(what);
                EXPECT_EQ(outline(changed), expectedOutline);
                EXPECT_EQ(changed.usesCrlf(), doc.usesCrlf());
                EXPECT_EQ(changed.endsWithTerminator(), doc.endsWithTerminator());
            };

            // Property: set, read back, remove.
            const OrgDocument p1 = doc.applied(editor.setProperty(doc, h, "X_TEST", "value 1"));
            check(p1, before, "set property");
            EXPECT_EQ(p1.propertyValue(h, "X_TEST"), QString("value 1"));
            EXPECT_EQ(p1.propertyValue(h, "ID"), doc.propertyValue(h, "ID"));
            // The lower-case name shows that property names match regardless of case. For a
            // heading that had no drawer, equal bytes also mean that the drawer created by the
            // first edit is gone again.
            EXPECT_EQ(p1.applied(editor.removeProperty(p1, h, "x_test")).bytes(), text);

            // Deadline: set, read back, clear (or restore).
            const auto oldDeadline = doc.heading(h).planningItem(OrgPlanningKind::Deadline);
            const OrgDocument d1 = doc.applied(editor.setPlanning(doc, h, OrgPlanningKind::Deadline, "<2030-01-01 Tue>"));
            check(d1, before, "set deadline");
            EXPECT_EQ(d1.planningTimestamp(h, OrgPlanningKind::Deadline), QString("<2030-01-01 Tue>"));
            EXPECT_EQ(d1.planningTimestamp(h, OrgPlanningKind::Scheduled),
                      doc.planningTimestamp(h, OrgPlanningKind::Scheduled));
            // The planning line sits between the headline and the drawer, so adding one must not
            // stop the drawer from being recognised.
            EXPECT_EQ(d1.heading(h).propertyCount, doc.heading(h).propertyCount);
            // An empty timestamp clears the entry. A heading with DEADLINE and CLOSED gets
            // <2026-03-06 Fri> back, while one with only SCHEDULED passes an empty array and must
            // lose the deadline again.
            const QByteArray restoreDeadline = oldDeadline.item.isNull() ? QByteArray() : doc.text(oldDeadline.timestamp);
            EXPECT_EQ(d1.applied(editor.setPlanning(d1, h, OrgPlanningKind::Deadline, restoreDeadline)).bytes(), text);

            // Tags.
            QStringList tagged = before;
            const OrgDocument t1 = doc.applied(editor.setTags(doc, h, {"zz", "@y"}));
            tagged[h] = tagged[h].section(u'|', 0, 2) + "|zz,@y";
            check(t1, tagged, "set tags");
            // The list holds tag names alone, so the blanks or tab in front of the original tags
            // must survive the first edit for the bytes to match.
            EXPECT_EQ(t1.applied(editor.setTags(t1, h, doc.tags(h))).bytes(), text);

            // Keyword.
            QStringList keyed = before;
            const OrgDocument k1 = doc.applied(editor.setKeyword(doc, h, "CANCELLED"));
            keyed[h] = keyed[h].section(u'|', 0, 0) + "|CANCELLED|" + keyed[h].section(u'|', 2);
            check(k1, keyed, "set keyword");
            EXPECT_TRUE(k1.heading(h).done);
            EXPECT_EQ(k1.applied(editor.setKeyword(k1, h, doc.keyword(h))).bytes(), text);

            // Title (not for empty titles, whose blanks are not kept).
            if (!doc.title(h).isEmpty()) {
                QStringList titled = before;
                const OrgDocument n1 = doc.applied(editor.setTitle(doc, h, "Renamed [0/1]"));
                // Field 2, the title, is replaced, while the tags in field 3 are carried over.
                titled[h] = titled[h].section(u'|', 0, 1) + "|Renamed [0/1]|" + titled[h].section(u'|', 3);
                check(n1, titled, "set title");
                EXPECT_EQ(n1.applied(editor.setTitle(n1, h, doc.title(h))).bytes(), text);
            }

            // Body note keeps the outline.
            check(doc.applied(editor.appendBody(doc, h, "note\n* not a heading\n:END:")), before, "body");
        }
    }
}

TEST(OrgRoundTrip, DeletingEveryEntryLeavesThePreamble)
{
    std::mt19937 rng(7);
    const OrgEditor editor;
    for (int round = 0; round < 100; ++round) {
        const QByteArray text = generate(rng);
        OrgDocument doc(text);
        // Taken from the original text before any removal, and empty when the document starts with
        // a heading.
        const QByteArray preamble = text.left(doc.lineStart(doc.firstHeadingLine()));
        // Each pass removes at least the chosen heading, so the loop ends. The index stays within
        // range: with 4 headings and a draw of 6, 6 % 4 is 2 and heading 4 - 1 - 2 = 1 goes, along
        // with its children.
        while (doc.headingCount() > 0)
            doc = doc.applied(editor.removeSubtree(doc, doc.headingCount() - 1 - int(rng() % unsigned(doc.headingCount()))));
        EXPECT_EQ(doc.bytes(), preamble) << text.toStdString();
    }
}
