/*
 * Checks the edits that OrgEditor builds on a parsed OrgDocument by comparing whole files byte for
 * byte. A builder method changes nothing itself: it returns an OrgEdit whose splices are positions
 * in the bytes of that document, and apply() makes the new file from them. An edit therefore fits
 * one version of a file, and a further change needs a document parsed from the result, which
 * applied() gives. The table tests share a runner that also requires an edit without effect to
 * have no splices; the later tests chain edits or test OrgEdit alone.
 */
#include "halvornd/org/OrgEditor.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Build = std::function<OrgEdit(const OrgEditor &, const OrgDocument &)>;

// One edit on one file, with `after` as the whole expected result. Equal `before` and `after` mark
// the case as a no-op, which is checked more strictly.
struct Case
{
    const char *name;
    QByteArray before;
    // The lambdas take `auto &`, which becomes a const reference through this type, so a case
    // cannot change the editor or the document.
    Build build;
    QByteArray after;
};

void runCases(const std::vector<Case> &cases, OrgEditor::Indent indent = OrgEditor::Indent::Auto)
{
    const OrgEditor editor(indent);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const OrgDocument doc(c.before);
        // The positions in the edit count from the start of `c.before`, so it has to be applied to
        // these same bytes.
        const OrgEdit edit = c.build(editor, doc);
        EXPECT_EQ(edit.apply(c.before), c.after);
        if (c.before == c.after) {
            EXPECT_TRUE(edit.isEmpty()) << "a no-op must not produce splices";
        }
    }
}

using K = OrgPlanningKind;

} // namespace

TEST(OrgEditor, Keyword)
{
    runCases({
        {"replace", "* TODO Call Ann :x:\nbody\n", [](auto &e, auto &d) { return e.setKeyword(d, 0, "DONE"); },
         "* DONE Call Ann :x:\nbody\n"},
        {"add", "* Call Ann\n", [](auto &e, auto &d) { return e.setKeyword(d, 0, "NEXT"); }, "* NEXT Call Ann\n"},
        {"add before priority", "**  [#A] X\n", [](auto &e, auto &d) { return e.setKeyword(d, 0, "TODO"); },
         "**  TODO [#A] X\n"},
        // Org reads a keyword only with a blank after it, at the end of the line too.
        {"add to empty heading", "* \n", [](auto &e, auto &d) { return e.setKeyword(d, 0, "TODO"); }, "* TODO \n"},
        {"clear at the end", "* TODO \n", [](auto &e, auto &d) { return e.setKeyword(d, 0, ""); }, "* \n"},
        {"clear", "* WAITING  Call Ann\n", [](auto &e, auto &d) { return e.setKeyword(d, 0, ""); }, "* Call Ann\n"},
        {"same is no-op", "* TODO X\n", [](auto &e, auto &d) { return e.setKeyword(d, 0, "TODO"); }, "* TODO X\n"},
        {"second heading only", "* TODO A\n** TODO B\n* TODO C\n",
         [](auto &e, auto &d) { return e.setKeyword(d, 1, "DONE"); }, "* TODO A\n** DONE B\n* TODO C\n"},
    });
}

TEST(OrgEditor, TitlePriorityCookie)
{
    // setPriority() takes the bare character, and 0 removes the cookie together with its blank.
    // setCookie() picks a statistics cookie by its number within the heading, from 0, and takes
    // the new text with its brackets.
    runCases({
        {"title keeps tags alignment", "* TODO Old title [1/3]      :a:b:\n",
         [](auto &e, auto &d) { return e.setTitle(d, 0, "New title [1/3]"); }, "* TODO New title [1/3]      :a:b:\n"},
        {"title into empty heading", "* TODO :a:\n", [](auto &e, auto &d) { return e.setTitle(d, 0, "X"); },
         "* TODO X :a:\n"},
        {"title after keyword at end", "* TODO \n", [](auto &e, auto &d) { return e.setTitle(d, 0, "X"); }, "* TODO X \n"},
        {"title crlf", "* A\r\n* B\r\n", [](auto &e, auto &d) { return e.setTitle(d, 1, "Bee"); }, "* A\r\n* Bee\r\n"},
        {"priority replace", "* TODO [#A] X\n", [](auto &e, auto &d) { return e.setPriority(d, 0, 'C'); },
         "* TODO [#C] X\n"},
        {"priority add", "* TODO X\n", [](auto &e, auto &d) { return e.setPriority(d, 0, 'B'); }, "* TODO [#B] X\n"},
        {"priority clear", "* TODO [#B] X\n", [](auto &e, auto &d) { return e.setPriority(d, 0, 0); }, "* TODO X\n"},
        {"cookie", "* PROJECT P [1/3] :x:\n", [](auto &e, auto &d) { return e.setCookie(d, 0, 0, "[2/3]"); },
         "* PROJECT P [2/3] :x:\n"},
    });
}

// Just direct children with a keyword count. In the first case these are a, b and c, since `deep`
// is a grandchild and `plain` has no keyword. DONE and CANCELLED are both done states, which gives
// 2 of 3. A percentage is rounded down, so 1 of 3 becomes 33.
TEST(OrgEditor, StatisticsCookies)
{
    // A cookie keeps its form, fraction or percent, and a heading without one does not get one. If
    // the numbers are already right, the refresh gives no splice.
    runCases({
        {"fraction", "* PROJECT P [0/0] :x:\n** DONE a\n*** TODO deep\n** TODO b\n** plain\n** CANCELLED c\n",
         [](auto &e, auto &d) { return e.refreshCookies(d, 0); },
         "* PROJECT P [2/3] :x:\n** DONE a\n*** TODO deep\n** TODO b\n** plain\n** CANCELLED c\n"},
        {"percent rounds down", "* P [%]\n** DONE a\n** TODO b\n** TODO c\n",
         [](auto &e, auto &d) { return e.refreshCookies(d, 0); }, "* P [33%]\n** DONE a\n** TODO b\n** TODO c\n"},
        {"current is no-op", "* P [1/1]\n** DONE a\n", [](auto &e, auto &d) { return e.refreshCookies(d, 0); },
         "* P [1/1]\n** DONE a\n"},
        {"no cookie stays without", "* P\n** DONE a\n", [](auto &e, auto &d) { return e.refreshCookies(d, 0); },
         "* P\n** DONE a\n"},
    });
}

// The list replaces the whole group, so adding to existing tags means passing the old ones too.
// The blanks before an existing group stay. A new group goes one blank after the title and before
// any trailing blanks, which are kept. An empty list removes the group and the blanks before it,
// so the heading ends right after X.
TEST(OrgEditor, Tags)
{
    // In the last case the heading has no newline, and the edit does not add one.
    runCases({
        {"replace keeps alignment", "* TODO X        :a:b:\n",
         [](auto &e, auto &d) { return e.setTags(d, 0, {"c", "@phone"}); }, "* TODO X        :c:@phone:\n"},
        {"add", "* TODO Call Ann\n", [](auto &e, auto &d) { return e.setTags(d, 0, {"phone"}); },
         "* TODO Call Ann :phone:\n"},
        {"add ignores trailing blanks", "* TODO Call Ann   \n", [](auto &e, auto &d) { return e.setTags(d, 0, {"p"}); },
         "* TODO Call Ann :p:   \n"},
        {"clear", "* TODO X        :a:b:\nbody\n", [](auto &e, auto &d) { return e.setTags(d, 0, {}); },
         "* TODO X\nbody\n"},
        {"same", "* X :a:\n", [](auto &e, auto &d) { return e.setTags(d, 0, {"a"}); }, "* X :a:\n"},
        {"no final newline", "* A\n* B", [](auto &e, auto &d) { return e.setTags(d, 1, {"t"}); }, "* A\n* B :t:"},
    });
}

// An empty timestamp removes an item; any other adds or replaces it. A new planning line goes
// directly below the heading, the one place where the parser accepts it. On an existing line the
// other items keep their text and blanks, and a new item goes to the end, even CLOSED after
// SCHEDULED; the fixed order holds for a new line.
TEST(OrgEditor, Planning)
{
    // When no item is left the whole line goes, indentation included. Without a final newline the
    // line break before it goes instead, so the file still ends without one, and a line added
    // there brings its line break in front. In the last case the file indents its planning line,
    // so the new one below two stars gets 2 + 1 = 3 blanks.
    runCases({
        {"new line after heading", "* TODO X\nbody\n",
         [](auto &e, auto &d) { return e.setPlanning(d, 0, K::Deadline, "<2026-03-05 Thu>"); },
         "* TODO X\nDEADLINE: <2026-03-05 Thu>\nbody\n"},
        {"new line in order closed deadline scheduled", "* TODO X\n",
         [](auto &e, auto &d) {
             // The list is in another order than the result, so the new line must not simply
             // follow the list.
             return e.setPlanning(d, 0, {{K::Scheduled, "<2026-03-01 Sun>"}, {K::Closed, "[2026-03-02 Mon 10:00]"},
                                          {K::Deadline, "<2026-03-03 Tue>"}});
         },
         "* TODO X\nCLOSED: [2026-03-02 Mon 10:00] DEADLINE: <2026-03-03 Tue> SCHEDULED: <2026-03-01 Sun>\n"},
        {"replace keeps others", "* TODO X\n  SCHEDULED: <2026-03-01 Sun +1w>  DEADLINE: <2026-03-03 Tue>\n",
         [](auto &e, auto &d) { return e.setPlanning(d, 0, K::Scheduled, "<2026-03-08 Sun +1w>"); },
         "* TODO X\n  SCHEDULED: <2026-03-08 Sun +1w>  DEADLINE: <2026-03-03 Tue>\n"},
        {"append to line", "* TODO X\nSCHEDULED: <2026-03-01 Sun>\n:PROPERTIES:\n:ID: 1\n:END:\n",
         [](auto &e, auto &d) { return e.setPlanning(d, 0, K::Closed, "[2026-03-02 Mon 09:00]"); },
         "* TODO X\nSCHEDULED: <2026-03-01 Sun> CLOSED: [2026-03-02 Mon 09:00]\n:PROPERTIES:\n:ID: 1\n:END:\n"},
        {"remove first item", "* TODO X\nSCHEDULED: <2026-03-01 Sun> DEADLINE: <2026-03-03 Tue>\n",
         [](auto &e, auto &d) { return e.setPlanning(d, 0, K::Scheduled, ""); }, "* TODO X\nDEADLINE: <2026-03-03 Tue>\n"},
        {"remove last item", "* TODO X\n  SCHEDULED: <2026-03-01 Sun> DEADLINE: <2026-03-03 Tue>\n",
         [](auto &e, auto &d) { return e.setPlanning(d, 0, K::Deadline, ""); },
         "* TODO X\n  SCHEDULED: <2026-03-01 Sun>\n"},
        {"remove only item removes line", "* TODO X\n  DEADLINE: <2026-03-03 Tue>\nbody\n",
         [](auto &e, auto &d) { return e.setPlanning(d, 0, K::Deadline, ""); }, "* TODO X\nbody\n"},
        {"remove both removes line", "* TODO X\nSCHEDULED: <2026-03-01 Sun> DEADLINE: <2026-03-03 Tue>\n* Y\n",
         [](auto &e, auto &d) { return e.setPlanning(d, 0, {{K::Deadline, ""}, {K::Scheduled, ""}}); },
         "* TODO X\n* Y\n"},
        {"remove absent is no-op", "* TODO X\nbody\n",
         [](auto &e, auto &d) { return e.setPlanning(d, 0, K::Deadline, ""); }, "* TODO X\nbody\n"},
        {"replace and remove in one", "* TODO X\nSCHEDULED: <2026-03-01 Sun> DEADLINE: <2026-03-03 Tue>\n",
         [](auto &e, auto &d) {
             // Both changes go into one call because two edits built from the same document would
             // both start from the old line. The line stays if an item is left after all changes,
             // so swapping the only item keeps the line and its indentation.
             return e.setPlanning(d, 0, {{K::Deadline, "<2026-04-01 Wed>"}, {K::Scheduled, ""}});
         },
         "* TODO X\nDEADLINE: <2026-04-01 Wed>\n"},
        {"swap the only item", "* TODO X\n  SCHEDULED: <2026-03-01 Sun>\n",
         [](auto &e, auto &d) { return e.setPlanning(d, 0, {{K::Scheduled, ""}, {K::Deadline, "<2026-03-03 Tue>"}}); },
         "* TODO X\n  DEADLINE: <2026-03-03 Tue>\n"},
        {"crlf new line", "* TODO X\r\nbody\r\n",
         [](auto &e, auto &d) { return e.setPlanning(d, 0, K::Scheduled, "<2026-03-05 Thu>"); },
         "* TODO X\r\nSCHEDULED: <2026-03-05 Thu>\r\nbody\r\n"},
        {"no final newline keeps it", "* TODO X",
         [](auto &e, auto &d) { return e.setPlanning(d, 0, K::Scheduled, "<2026-03-05 Thu>"); },
         "* TODO X\nSCHEDULED: <2026-03-05 Thu>"},
        {"no final newline remove", "* TODO X\nSCHEDULED: <2026-03-05 Thu>",
         [](auto &e, auto &d) { return e.setPlanning(d, 0, K::Scheduled, ""); }, "* TODO X"},
        {"indented file indents new line", "* A\n  SCHEDULED: <2026-03-01 Sun>\n** TODO B\n",
         [](auto &e, auto &d) { return e.setPlanning(d, 1, K::Deadline, "<2026-03-05 Thu>"); },
         "* A\n  SCHEDULED: <2026-03-01 Sun>\n** TODO B\n   DEADLINE: <2026-03-05 Thu>\n"},
    });
}

// Heading indents new lines by the stars plus one blank, whatever the file does, so two stars give
// three blanks. Auto follows the file, and None starts at the left edge even in an indented file.
TEST(OrgEditor, IndentModes)
{
    const QByteArray text("* A\n** B\n");
    const OrgDocument doc(text);
    EXPECT_EQ(OrgEditor(OrgEditor::Indent::Heading).setProperty(doc, 1, "ID", "x").apply(text),
              QByteArray("* A\n** B\n   :PROPERTIES:\n   :ID: x\n   :END:\n"));
    // This file has no planning line or drawer to follow, so Auto does not indent.
    EXPECT_EQ(OrgEditor(OrgEditor::Indent::Auto).setProperty(doc, 1, "ID", "x").apply(text),
              QByteArray("* A\n** B\n:PROPERTIES:\n:ID: x\n:END:\n"));
    const QByteArray indented("* A\n  :PROPERTIES:\n  :X: 1\n  :END:\n* B\n");
    // The temporary document lives until the end of the whole expression, so it still exists while
    // the edit is built and applied.
    EXPECT_EQ(OrgEditor(OrgEditor::Indent::None).setProperty(OrgDocument(indented), 1, "ID", "x").apply(indented),
              QByteArray("* A\n  :PROPERTIES:\n  :X: 1\n  :END:\n* B\n:PROPERTIES:\n:ID: x\n:END:\n"));
}

// Keys match without regard to case, and an existing line keeps its spelling and blanks; just the
// value changes. A new line goes before `:END:` and joins a shared value column: `:ID:` with 7
// blanks and `:Effort:` with 3 both reach 11, so `:FOCUS:` gets 4. A key too long for the column
// gets one blank, such as `:WAITING_FOR:` with 13 characters where the column is 7.
TEST(OrgEditor, Properties)
{
    // A new drawer goes after the planning line, if there is one, and before other drawers such as
    // LOGBOOK. Removing the last property removes the drawer too, unless it holds another line
    // such as `# note`, which would be lost with it. A file without a final newline stays without
    // one when a drawer comes or goes.
    runCases({
        {"create drawer after heading", "* TODO X\nbody\n",
         [](auto &e, auto &d) { return e.setProperty(d, 0, "ID", "abc"); },
         "* TODO X\n:PROPERTIES:\n:ID: abc\n:END:\nbody\n"},
        {"create drawer after planning", "* TODO X\nDEADLINE: <2026-03-03 Tue>\nbody\n",
         [](auto &e, auto &d) { return e.setProperty(d, 0, "ID", "abc"); },
         "* TODO X\nDEADLINE: <2026-03-03 Tue>\n:PROPERTIES:\n:ID: abc\n:END:\nbody\n"},
        {"replace value keeps key spelling and blanks", "* X\n:PROPERTIES:\n:Effort:    0:30   \n:END:\n",
         [](auto &e, auto &d) { return e.setProperty(d, 0, "EFFORT", "1:30"); },
         "* X\n:PROPERTIES:\n:Effort:    1:30   \n:END:\n"},
        {"set empty-valued key", "* X\n:PROPERTIES:\n:FOCUS:\n:END:\n",
         [](auto &e, auto &d) { return e.setProperty(d, 0, "FOCUS", "t"); }, "* X\n:PROPERTIES:\n:FOCUS: t\n:END:\n"},
        {"add before end aligned", "* X\n  :PROPERTIES:\n  :ID:       abc\n  :Effort:   0:30\n  :END:\n",
         [](auto &e, auto &d) { return e.setProperty(d, 0, "FOCUS", "t"); },
         "* X\n  :PROPERTIES:\n  :ID:       abc\n  :Effort:   0:30\n  :FOCUS:    t\n  :END:\n"},
        {"add long key past the column", "* X\n:PROPERTIES:\n:ID:   abc\n:B:    1\n:END:\n",
         [](auto &e, auto &d) { return e.setProperty(d, 0, "WAITING_FOR", "Ann"); },
         "* X\n:PROPERTIES:\n:ID:   abc\n:B:    1\n:WAITING_FOR: Ann\n:END:\n"},
        {"add unaligned with one blank", "* X\n:PROPERTIES:\n:ID: abc\n:END:\n",
         [](auto &e, auto &d) { return e.setProperty(d, 0, "CREATED", "[2026-03-05 Thu 10:00]"); },
         "* X\n:PROPERTIES:\n:ID: abc\n:CREATED: [2026-03-05 Thu 10:00]\n:END:\n"},
        {"remove one", "* X\n:PROPERTIES:\n:ID: abc\n:FOCUS: t\n:END:\nbody\n",
         [](auto &e, auto &d) { return e.removeProperty(d, 0, "focus"); }, "* X\n:PROPERTIES:\n:ID: abc\n:END:\nbody\n"},
        {"remove last removes drawer", "* X\nSCHEDULED: <2026-03-01 Sun>\n:PROPERTIES:\n:FOCUS: t\n:END:\nbody\n",
         [](auto &e, auto &d) { return e.removeProperty(d, 0, "FOCUS"); }, "* X\nSCHEDULED: <2026-03-01 Sun>\nbody\n"},
        {"remove absent is no-op", "* X\n:PROPERTIES:\n:ID: abc\n:END:\n",
         [](auto &e, auto &d) { return e.removeProperty(d, 0, "FOCUS"); }, "* X\n:PROPERTIES:\n:ID: abc\n:END:\n"},
        {"same value is no-op", "* X\n:PROPERTIES:\n:ID: abc\n:END:\n",
         [](auto &e, auto &d) { return e.setProperty(d, 0, "ID", "abc"); }, "* X\n:PROPERTIES:\n:ID: abc\n:END:\n"},
        {"several at once", "* X\n:PROPERTIES:\n:A: 1\n:B: 2\n:END:\n",
         [](auto &e, auto &d) {
             // An empty value means removal: A goes, B changes in place, C is added, and D is
             // ignored because it does not exist. When a key is repeated, in whatever case, the
             // last entry decides, so `A` 1 and `a` 2 give the single line `:a: 2`, and B with 3
             // and then empty gives no line.
             return e.setProperties(d, 0, {{"A", ""}, {"B", "3"}, {"C", "4"}, {"D", ""}});
         },
         "* X\n:PROPERTIES:\n:B: 3\n:C: 4\n:END:\n"},
        {"several into a new drawer", "* X\n",
         [](auto &e, auto &d) { return e.setProperties(d, 0, {{"ID", "1"}, {"CREATED", "[x]"}, {"GONE", ""}}); },
         "* X\n:PROPERTIES:\n:ID: 1\n:CREATED: [x]\n:END:\n"},
        {"repeated keys: the last entry wins", "* X\n:PROPERTIES:\n:ID: 1\n:END:\n",
         [](auto &e, auto &d) { return e.setProperties(d, 0, {{"A", "1"}, {"a", "2"}, {"B", "3"}, {"B", ""}}); },
         "* X\n:PROPERTIES:\n:ID: 1\n:a: 2\n:END:\n"},
        {"repeated keys in a new drawer", "* X\n",
         [](auto &e, auto &d) { return e.setProperties(d, 0, {{"A", "1"}, {"B", "2"}, {"A", ""}}); },
         "* X\n:PROPERTIES:\n:B: 2\n:END:\n"},
        {"crlf drawer", "* X\r\n:PROPERTIES:\r\n:ID: 1\r\n:END:\r\n",
         [](auto &e, auto &d) { return e.setProperty(d, 0, "FOCUS", "t"); },
         "* X\r\n:PROPERTIES:\r\n:ID: 1\r\n:FOCUS: t\r\n:END:\r\n"},
        {"no final newline drawer round", "* X\n:PROPERTIES:\n:ID: 1\n:END:",
         [](auto &e, auto &d) { return e.removeProperty(d, 0, "ID"); }, "* X"},
        {"no final newline new drawer", "* X", [](auto &e, auto &d) { return e.setProperty(d, 0, "ID", "1"); },
         "* X\n:PROPERTIES:\n:ID: 1\n:END:"},
        {"drawer with other lines is kept", "* X\n:PROPERTIES:\n# note\n:ID: 1\n:END:\n",
         [](auto &e, auto &d) { return e.removeProperty(d, 0, "ID"); }, "* X\n:PROPERTIES:\n# note\n:END:\n"},
        {"unknown drawers untouched", "* X\n:LOGBOOK:\n- note\n:END:\n",
         [](auto &e, auto &d) { return e.setProperty(d, 0, "ID", "1"); },
         "* X\n:PROPERTIES:\n:ID: 1\n:END:\n:LOGBOOK:\n- note\n:END:\n"},
    });
}

// Inserted text must stay text. A line that starts like a heading gets a blank in front and
// `#+TITLE: x` gets a comma; without them a note would open a new heading or set a keyword of the
// file. Line ends in the text become those of the file, in both directions.
TEST(OrgEditor, Body)
{
    // appendBody() puts one empty line between old and new text, but none if the body was empty.
    // setBody() replaces the text after the drawer and leaves the empty lines before the next
    // heading. A note of blanks alone adds nothing, whereas an empty text given to setBody()
    // removes the old one.
    runCases({
        {"empty body", "* TODO X\n** Child\n", [](auto &e, auto &d) { return e.appendBody(d, 0, "Note"); },
         "* TODO X\nNote\n** Child\n"},
        {"after text with one empty line", "* TODO X\n:PROPERTIES:\n:ID: 1\n:END:\nold text\n\n* Y\n",
         [](auto &e, auto &d) { return e.appendBody(d, 0, "line 1\r\n* not a heading"); },
         "* TODO X\n:PROPERTIES:\n:ID: 1\n:END:\nold text\n\nline 1\n * not a heading\n\n* Y\n"},
        {"crlf", "* X\r\ntext\r\n", [](auto &e, auto &d) { return e.appendBody(d, 0, "more"); },
         "* X\r\ntext\r\n\r\nmore\r\n"},
        {"blank note is no-op", "* X\n", [](auto &e, auto &d) { return e.appendBody(d, 0, "  \n "); }, "* X\n"},
        {"set body replaces text, keeps trailing blank lines",
         "* Ref :a:\n:PROPERTIES:\n:ID: r\n:END:\nold 1\n\nold 2\n\n** child\n",
         [](auto &e, auto &d) { return e.setBody(d, 0, "new\n#+TITLE: x"); },
         "* Ref :a:\n:PROPERTIES:\n:ID: r\n:END:\nnew\n,#+TITLE: x\n\n** child\n"},
        {"set body into empty", "* Ref\r\n* Next\r\n", [](auto &e, auto &d) { return e.setBody(d, 0, "a\nb"); },
         "* Ref\r\na\r\nb\r\n* Next\r\n"},
        {"set body empty removes", "* Ref\nold\n\n* Next\n", [](auto &e, auto &d) { return e.setBody(d, 0, ""); },
         "* Ref\n\n* Next\n"},
        {"set same body is no-op", "* Ref\nsame\n", [](auto &e, auto &d) { return e.setBody(d, 0, "same"); },
         "* Ref\nsame\n"},
    });
}

TEST(OrgEditor, InsertSubtree)
{
    // The lambdas refer to this variable, which works because runCases() calls them before the
    // test returns.
    const QByteArray entry("* TODO New\n:PROPERTIES:\n:ID: n\n:END:\n** Sub\n");
    // The insert point `{}` is the end of the file. If the final newline is missing, one goes
    // before the new heading and the entry's own last one is dropped, but an empty file takes the
    // entry whole. FirstTopLevel goes after the preamble. FirstChild goes after the parent's body,
    // since body text below the new heading would belong to it.
    runCases({
        {"end of file", "#+TITLE: Inbox\n* A\n", [&](auto &e, auto &d) { return e.insertSubtree(d, {}, entry); },
         "#+TITLE: Inbox\n* A\n* TODO New\n:PROPERTIES:\n:ID: n\n:END:\n** Sub\n"},
        {"end of file without final newline", "* A\nbody",
         [&](auto &e, auto &d) { return e.insertSubtree(d, {}, "* B\n"); }, "* A\nbody\n* B"},
        {"end of empty file", "", [&](auto &e, auto &d) { return e.insertSubtree(d, {}, "* B\n"); }, "* B\n"},
        {"last child relevels", "* PROJECT P\n** TODO a\n* Other\n",
         [&](auto &e, auto &d) { return e.insertSubtree(d, {OrgEditor::InsertPoint::LastChild, 0}, entry); },
         "* PROJECT P\n** TODO a\n** TODO New\n:PROPERTIES:\n:ID: n\n:END:\n*** Sub\n* Other\n"},
        {"first child after body", "** PROJECT P\nbody\n*** TODO a\n",
         [&](auto &e, auto &d) { return e.insertSubtree(d, {OrgEditor::InsertPoint::FirstChild, 0}, "* B\n"); },
         "** PROJECT P\nbody\n*** B\n*** TODO a\n"},
        {"after subtree", "* A\n** a1\n* C\n",
         [&](auto &e, auto &d) { return e.insertSubtree(d, {OrgEditor::InsertPoint::AfterSubtree, 0}, "*** B\n"); },
         "* A\n** a1\n* B\n* C\n"},
        {"first top level keeps preamble", "#+TITLE: x\n\n* A\n",
         [&](auto &e, auto &d) { return e.insertSubtree(d, {OrgEditor::InsertPoint::FirstTopLevel}, "* B\n"); },
         "#+TITLE: x\n\n* B\n* A\n"},
        {"crlf destination", "* A\r\n",
         [&](auto &e, auto &d) { return e.insertSubtree(d, {}, "* B\nbody\n"); }, "* A\r\n* B\r\nbody\r\n"},
    });
}

TEST(OrgEditor, RemoveMoveReorder)
{
    // reorderChildren() takes the parent, -1 for the top level, and the children that come first;
    // those not listed follow. With A 0, B 2 and C 3 the list {3, 0} gives C, A, B. C gets the
    // newline it lacked, and B gives up its own as the new last line. Heading 1 is not a top-level
    // child, so a list with it changes nothing.
    runCases({
        {"remove keeps text before", "* A\n\n* B\nbody\n** B1\n* C\n",
         [](auto &e, auto &d) { return e.removeSubtree(d, 1); }, "* A\n\n* C\n"},
        {"remove last", "pre\n* A\n* B", [](auto &e, auto &d) { return e.removeSubtree(d, 1); }, "pre\n* A\n"},
        {"move to first top level", "* A\n* B\n** b\n",
         [](auto &e, auto &d) { return e.moveSubtree(d, 1, {OrgEditor::InsertPoint::FirstTopLevel}); },
         "* B\n** b\n* A\n"},
        {"move under project", "* PROJECT P\n** NEXT a\n* TODO t\nbody\n",
         [](auto &e, auto &d) { return e.moveSubtree(d, 2, {OrgEditor::InsertPoint::LastChild, 0}); },
         "* PROJECT P\n** NEXT a\n** TODO t\nbody\n"},
        {"move after sibling", "* A\n* B\n* C\n",
         [](auto &e, auto &d) { return e.moveSubtree(d, 0, {OrgEditor::InsertPoint::AfterSubtree, 2}); },
         "* B\n* C\n* A\n"},
        {"move into itself refused", "* A\n** a\n",
         [](auto &e, auto &d) { return e.moveSubtree(d, 0, {OrgEditor::InsertPoint::LastChild, 1}); }, "* A\n** a\n"},
        {"move in place is no-op", "* A\n* B\n",
         [](auto &e, auto &d) { return e.moveSubtree(d, 1, {OrgEditor::InsertPoint::AfterSubtree, 0}); }, "* A\n* B\n"},
        {"reorder", "pre\n* A\n** a\n* B\n* C\nc body",
         [](auto &e, auto &d) { return e.reorderChildren(d, -1, {3, 0}); }, "pre\n* C\nc body\n* A\n** a\n* B"},
        {"reorder children of a heading", "* P\n** a\n** b\n* Q\n",
         [](auto &e, auto &d) { return e.reorderChildren(d, 0, {2}); }, "* P\n** b\n** a\n* Q\n"},
        {"reorder unchanged", "* A\n* B\n", [](auto &e, auto &d) { return e.reorderChildren(d, -1, {0, 1}); },
         "* A\n* B\n"},
        {"reorder rejects strangers", "* A\n** a\n* B\n",
         [](auto &e, auto &d) { return e.reorderChildren(d, -1, {1}); }, "* A\n** a\n* B\n"},
    });
}

TEST(OrgEditor, ExtractAndRelevelForMovesBetweenFiles)
{
    // The headings are Area 0, PROJECT P 1, a 2, note 3 and Next 4, and the last line has no
    // newline.
    const OrgDocument src(QByteArray("* Area\n** PROJECT P\n:PROPERTIES:\n:ID: p\n:END:\n*** TODO a\n**** note\n* Next"));
    // The last argument is the new level of the top heading. It goes from 2 to 1 here, and those
    // below shift with it, a from 3 to 2 and note from 4 to 3.
    EXPECT_EQ(OrgEditor::extractSubtree(src, 1, 1),
              QByteArray("* PROJECT P\n:PROPERTIES:\n:ID: p\n:END:\n** TODO a\n*** note\n"));
    EXPECT_EQ(OrgEditor::extractSubtree(src, 3, 4), QByteArray("**** note\n"));
    // The result ends with a newline although the file does not, so other text can follow it.
    EXPECT_EQ(OrgEditor::extractSubtree(src, 4, 2), QByteArray("** Next\n"));
    // Three stars become one, so five become three. `****c` has no blank after its stars, so it is
    // text and stays.
    EXPECT_EQ(OrgEditor::relevel("*** a\n***** b\n****c\n", 1), QByteArray("* a\n*** b\n****c\n"));

    // A → B → A gives the original bytes back.
    const QByteArray a("* PROJECT P\n** TODO keep\n* TODO move me\nbody\n** sub\n");
    const QByteArray b("#+TITLE: B\n* Inbox item\n");
    const OrgEditor editor;
    const OrgDocument da(a);
    const QByteArray moved = OrgEditor::extractSubtree(da, 2, 1);
    const QByteArray b2 = editor.insertSubtree(OrgDocument(b), {}, moved).apply(b);
    // Nothing was changed in place, so `da` still describes `a`, and heading 2 is still the
    // subtree that was extracted.
    const QByteArray a2 = editor.removeSubtree(da, 2).apply(a);
    EXPECT_EQ(b2, QByteArray("#+TITLE: B\n* Inbox item\n* TODO move me\nbody\n** sub\n"));
    const OrgDocument db2(b2);
    const QByteArray back = OrgEditor::extractSubtree(db2, 1, 1);
    // This gives back `a` exactly because the subtree was its last one and stood at level 1, which
    // is where an insertion at the end of the file puts it.
    EXPECT_EQ(editor.insertSubtree(OrgDocument(a2), {}, back).apply(a2), a);
    EXPECT_EQ(editor.removeSubtree(db2, 1).apply(b2), b);
}

// Each edit moves the bytes behind it, so its result is parsed again before the next edit is
// built.
TEST(OrgEditor, SuccessiveEditsOnReparsedDocument)
{
    const QByteArray text("* TODO Pay rent :home:\r\nbody\r\n* NEXT Other\r\n");
    const OrgEditor editor;
    OrgDocument doc(text);
    doc = doc.applied(editor.setKeyword(doc, 0, "DONE"));
    doc = doc.applied(editor.setPlanning(doc, 0, K::Closed, "[2026-03-05 Thu 10:00]"));
    // The document now has the CLOSED line, so the drawer goes below it. Built from the first
    // document, it would go directly below the heading.
    doc = doc.applied(editor.setProperty(doc, 0, "ID", "h-1"));
    EXPECT_EQ(doc.bytes(), QByteArray("* DONE Pay rent :home:\r\nCLOSED: [2026-03-05 Thu 10:00]\r\n:PROPERTIES:\r\n"
                                      ":ID: h-1\r\n:END:\r\nbody\r\n* NEXT Other\r\n"));
    ASSERT_EQ(doc.headingCount(), 2);
    EXPECT_TRUE(doc.heading(0).done);
    EXPECT_EQ(doc.propertyValue(0, "ID"), QString("h-1"));
}

TEST(OrgEditor, InsertionLineIsWhereTheNewHeadingLands)
{
    const OrgEditor editor;
    const QByteArray text("* P\nbody\n** a\n* Q\nlast");
    const OrgDocument doc(text);
    for (OrgEditor::InsertPoint point : {OrgEditor::InsertPoint{OrgEditor::InsertPoint::EndOfFile, -1},
                                          OrgEditor::InsertPoint{OrgEditor::InsertPoint::FirstChild, 0},
                                          OrgEditor::InsertPoint{OrgEditor::InsertPoint::LastChild, 0},
                                          OrgEditor::InsertPoint{OrgEditor::InsertPoint::BeforeHeading, 2}}) {
        const OrgDocument after = doc.applied(editor.insertSubtree(doc, point, "* NEW\n"));
        const int line = OrgEditor::insertionLine(doc, point);
        // Stops here if the line holds no heading, since the next check uses the number to ask for
        // a title.
        ASSERT_GE(after.headingAtLine(line), 0);
        EXPECT_EQ(after.title(after.headingAtLine(line)), "NEW");
    }
    // There is no heading 9, so there is no line to name.
    EXPECT_EQ(OrgEditor::insertionLine(doc, {OrgEditor::InsertPoint::LastChild, 9}), -1);
}

TEST(OrgEditor, FileKeywordsFollowTheFileAcrossEdits)
{
    const QByteArray text("#+TODO: FOO | BAR\n* FOO x\n");
    const OrgDocument doc(text);
    EXPECT_EQ(doc.keyword(0), "FOO");
    OrgEdit dropLine;
    // Drops bytes 0 to 17, the first line with its newline. The heading's own bytes do not change,
    // but the new parse finds no keyword line and uses the configured words. FOO is not among them
    // and becomes part of the title.
    dropLine.add(0, doc.lineStart(1), QByteArray());
    const OrgDocument after = doc.applied(dropLine);
    EXPECT_EQ(after.keyword(0), "");
    EXPECT_EQ(after.title(0), "FOO x");
}

// add() takes a position, a length and the new text. It returns false for a splice that cuts into
// one already held and leaves that splice out.
TEST(OrgEdit, OverlappingSplicesAreRefused)
{
    OrgEdit edit;
    EXPECT_TRUE(edit.add(2, 3, "x"));
    // The first splice covers bytes 2 to 4, so byte 4 is taken. The insertion at 5 below just
    // touches its end and is accepted.
    EXPECT_FALSE(edit.add(4, 1, "y"));
    EXPECT_TRUE(edit.add(5, 0, "z"));
    // A splice may lie before those already added; apply() goes by position, not by the order of
    // the calls.
    EXPECT_TRUE(edit.add(0, 0, "a"));
    // The a goes before 01, x replaces 234, z follows at 5, and 56789 stays. The refused y does
    // not appear.
    EXPECT_EQ(edit.apply("0123456789"), QByteArray("a01xz56789"));
}
