/*
 * Checks that OrgDocument splits raw org bytes into lines, headings, planning items and drawers
 * without losing a byte. Each test parses bytes and then asks for parts by line number or by
 * heading number, counted from 0 in file order over all levels; -1 stands for no heading or, as a
 * parent, for the top level. One round-trip test runs over a list of awkward files and ties the
 * parser to OrgEdit, since an edit without splices has to give the input back. Apart from one
 * large generated file, the texts are small enough to count offsets by hand.
 */
#include "halvornd/org/OrgDocument.h"
#include "halvornd/org/OrgEdit.h"

#include <gtest/gtest.h>

namespace {

// The name goes into SCOPED_TRACE, so a failure inside the loop tells which file broke.
struct Fixture
{
    const char *name;
    // Raw bytes, since some files are not valid UTF-8. A QByteArray made from a plain literal
    // stops at the first zero byte, so a file that contains one needs an explicit size.
    QByteArray bytes;
};

// Varied files as editors and users leave them.
std::vector<Fixture> fixtures()
{
    // A hex escape runs on for as long as hex digits follow it, so a byte such as `\xE9` needs a
    // blank or another non-hex character next; a letter from a to f would change it.
    return {
        {"empty", QByteArray()},
        {"only newline", QByteArray("\n")},
        {"crlf", QByteArray("#+TITLE: Work\r\n* TODO Call Ann :phone:\r\nSCHEDULED: <2026-03-05 Thu>\r\n"
                            ":PROPERTIES:\r\n:ID: a1\r\n:END:\r\nbody\r\n** NEXT Sub\r\n")},
        {"no final newline", QByteArray("* TODO One\n** Two\nlast body line")},
        {"heading without final newline", QByteArray("* A\n* B :x:")},
        {"unknown drawers", QByteArray("* DONE Paid\nCLOSED: [2026-01-02 Fri 10:00]\n:PROPERTIES:\n:ID: x\n:END:\n"
                                       ":LOGBOOK:\n- State \"DONE\" from \"TODO\" [2026-01-02 Fri 10:00]\n:END:\n"
                                       ":MYDRAWER:\nstuff\n:END:\n")},
        {"deep nesting", QByteArray("* L1\n** L2\n*** L3\n**** L4\n***** L5\n****** L6\n******* L7\n** back\n* top\n")},
        {"text before first heading",
         QByteArray("#+TITLE: Inbox\n#+TODO: TODO FOO | BAR\n# a comment\n\nSome intro text.\n\n* FOO Custom\n")},
        {"tabs", QByteArray("*\tTODO\tTabbed title\t:a:\n\tSCHEDULED: <2026-03-05 Thu>\n\t:PROPERTIES:\n\t:Effort:\t1:00\n"
                            "\t:END:\n\tbody\twith tab\n")},
        {"bom", QByteArray("\xEF\xBB\xBF* TODO After BOM\n")},
        {"invalid utf8", QByteArray("* TODO Caf\xE9 \xFF\xFE title\nbody \x80\n")},
        {"src block with stars",
         QByteArray("* Code\n#+begin_src org\n,* escaped heading\n#+end_src\n* Real\n")},
        {"only stars", QByteArray("***\n* \n*\n**  \n")},
        {"lone cr", QByteArray("* A\rB\n* C\r\n")},
        {"indented drawers", QByteArray("* TODO X\n  DEADLINE: <2026-03-06 Fri -2d>\n  :PROPERTIES:\n  :ID:       abc\n"
                                        "  :Effort:   0:30\n  :END:\n")},
    };
}

} // namespace

// Puts each file together again twice, from its lines and from its top-level subtrees. Bytes that
// are skipped or taken twice at a border make a comparison fail.
TEST(OrgDocument, LinesCoverEveryByteAndAnEmptyEditKeepsThemAll)
{
    for (const Fixture &f : fixtures()) {
        SCOPED_TRACE(f.name);
        const OrgDocument doc(f.bytes);
        // Line ranges start after the byte order mark, so its three bytes have to be put back
        // first.
        QByteArray rebuilt = doc.hasBom() ? QByteArray("\xEF\xBB\xBF") : QByteArray();
        for (const OrgLine &l : doc.lines())
            rebuilt += f.bytes.mid(l.start, l.end() - l.start);
        EXPECT_EQ(rebuilt, f.bytes);
        EXPECT_EQ(doc.bytes(), f.bytes);
        EXPECT_EQ(OrgEdit().apply(doc.bytes()), f.bytes);
        EXPECT_EQ(doc.applied(OrgEdit()).bytes(), f.bytes);
        // Subtrees of top-level headings plus the text before them tile the file.
        QByteArray tiled = f.bytes.left(doc.lineStart(doc.firstHeadingLine()));
        // Each subtree runs up to the next heading without a parent. In a file without headings
        // the loop adds nothing, so `lineStart(firstHeadingLine())` must already be the size of
        // the file.
        for (int h : doc.children(-1))
            tiled += doc.text(doc.subtreeRange(h));
        EXPECT_EQ(tiled, f.bytes);
    }
}

// The cases fix where one part ends and the next begins. A tag group needs a blank before it and
// at least one name, so `word:notatag:` and `::` stay in the title. A statistics cookie is counted
// but stays in the title too, while `COMMENT` after the priority is left out of it.
TEST(OrgDocument, HeadingLineParts)
{
    struct Case
    {
        const char *line;
        const char *keyword;
        // 0 means no priority. A digit is kept as a character, so `[#1]` gives '1', not the number
        // 1.
        char priority;
        const char *title;
        QStringList tags;
        // Fractions and percentages both count, empty ones included: `x [/] [%]` has 2.
        int cookies;
    };
    const Case cases[] = {
        {"* TODO [#A] Call Ann [1/2] :phone:@home:", "TODO", 'A', "Call Ann [1/2]", {"phone", "@home"}, 1},
        {"** PROJECT Move house [40%]", "PROJECT", 0, "Move house [40%]", {}, 1},
        {"* Plain heading", "", 0, "Plain heading", {}, 0},
        {"* TODOS are not a keyword", "", 0, "TODOS are not a keyword", {}, 0},
        // As org reads them: a keyword needs a blank after it, a priority cookie does not.
        {"* TODO", "", 0, "TODO", {}, 0},
        {"* DONE  ", "DONE", 0, "", {}, 0},
        {"* TODO\tTabbed", "", 0, "TODO\tTabbed", {}, 0},
        {"* TODO [#B]Title", "TODO", 'B', "Title", {}, 0},
        {"* [#C]Quick note :x:", "", 'C', "Quick note", {"x"}, 0},
        {"* NEXT [#A]COMMENT hidden", "NEXT", 'A', "hidden", {}, 0},
        {"* TODO :tag:", "TODO", 0, "", {"tag"}, 0},
        {"* :only:tags:", "", 0, "", {"only", "tags"}, 0},
        {"* DONE Time 10:30:00", "DONE", 0, "Time 10:30:00", {}, 0},
        {"* WAITING Link [[id:x][Ann]]   :a:b:   ", "WAITING", 0, "Link [[id:x][Ann]]", {"a", "b"}, 0},
        {"* NEXT word:notatag:", "NEXT", 0, "word:notatag:", {}, 0},
        {"* [#B] No keyword", "", 'B', "No keyword", {}, 0},
        {"* CANCELLED [#1] x [/] [%]", "CANCELLED", '1', "x [/] [%]", {}, 2},
        {"* SOMEDAY Café :küche:", "SOMEDAY", 0, "Café", {"küche"}, 0},
        {"* EMAIL [#A]", "EMAIL", 'A', "", {}, 0},
        {"* TODO ::", "TODO", 0, "::", {}, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        const OrgDocument doc(QByteArray(c.line) + '\n');
        ASSERT_EQ(doc.headingCount(), 1);
        EXPECT_EQ(doc.keyword(0), QString::fromUtf8(c.keyword));
        EXPECT_EQ(doc.heading(0).priorityValue, c.priority);
        EXPECT_EQ(doc.title(0), QString::fromUtf8(c.title));
        EXPECT_EQ(doc.tags(0), c.tags);
        EXPECT_EQ(doc.heading(0).cookieCount, c.cookies);
        // A heading without a title, such as `* EMAIL [#A]`, has an empty title, not a null one.
        EXPECT_FALSE(doc.heading(0).title.isNull());
    }
}

// Two keyword lines give two sequences that hold side by side. A word in neither, such as GAMMA,
// stays in the title.
TEST(OrgDocument, DoneKeywordsAndFileKeywordSets)
{
    // What stands in parentheses is not part of the word: `FOO(f!)` defines FOO.
    const OrgDocument doc(QByteArray("#+TODO: TODO(t) FOO(f!) | BAR(b@/!)\n#+SEQ_TODO: ALPHA BETA\n"
                                     "* FOO a\n* BAR b\n* DONE c\n* ALPHA d\n* BETA e\n* GAMMA f\n"));
    ASSERT_EQ(doc.headingCount(), 6);
    EXPECT_EQ(doc.keyword(0), "FOO");
    EXPECT_FALSE(doc.heading(0).done);
    EXPECT_EQ(doc.keyword(1), "BAR");
    EXPECT_TRUE(doc.heading(1).done);
    // The file's own lines replace the configured words: DONE is no keyword here.
    EXPECT_EQ(doc.keyword(2), "");
    EXPECT_EQ(doc.title(2), "DONE c");
    EXPECT_FALSE(doc.heading(2).done);
    EXPECT_FALSE(doc.heading(3).done);
    EXPECT_TRUE(doc.heading(4).done); // without `|` the last word is done-type
    EXPECT_EQ(doc.keyword(5), "");
    EXPECT_EQ(doc.title(5), "GAMMA f");
    // The lookup ignores case and gives the raw value, parentheses included. The `#+SEQ_TODO` line
    // has another key and does not show here.
    EXPECT_EQ(doc.fileKeyword("todo"), QString("TODO(t) FOO(f!) | BAR(b@/!)"));
    // Completing ends each sequence with its own done word.
    EXPECT_EQ(doc.keywords().doneKeywordFor("FOO"), QByteArray("BAR"));
    EXPECT_EQ(doc.keywords().doneKeywordFor("ALPHA"), QByteArray("BETA"));
    // The text is built from the parsed sequences, so the second one shows a `|` that its line
    // does not have.
    EXPECT_EQ(doc.keywords().describe(), "TODO FOO | BAR; ALPHA | BETA");
    // Without lines of its own a file keeps the configured words.
    const OrgDocument plain(QByteArray("* NEXT a\n* CANCELLED b\n"));
    EXPECT_EQ(plain.keyword(0), "NEXT");
    EXPECT_TRUE(plain.heading(1).done);
    EXPECT_EQ(plain.keywords().doneKeywordFor("NEXT"), QByteArray("DONE"));
}

// Keyword lines in verbatim blocks are text, as Emacs org 9.5 reads them
// (each case checked there): a src, example, export, comment or verse block
// hides them, up to its first end line of the same type and only when that
// end comes before the next heading; so does a LaTeX environment of any
// name; quote, center, dynamic and other blocks do not.
TEST(OrgDocument, KeywordLinesInVerbatimBlocksAreText)
{
    const QByteArray settings("#+TODO: FOO | BAR\n#+FILETAGS: :ARCHIVE:\n");
    // In "after the first end" the `#+begin_example` line lies inside the src block and opens
    // nothing. The src block ends before `settings`, so the settings count, and the later
    // `#+end_example` has nothing to close.
    const struct
    {
        const char *name;
        QByteArray before; // the lines before `settings`
        QByteArray after;  // the lines between `settings` and the headings
        bool counts;
    } cases[] = {
        {"src", "#+begin_src org\n", "#+end_src\n", false},
        {"example, indented, end with blanks", "  #+begin_example\n", "  #+end_example  \n", false},
        {"export", "#+begin_export html\n", "#+end_export\n", false},
        {"comment", "#+begin_comment\n", "#+end_comment\n", false},
        {"verse", "#+begin_verse\n", "#+end_verse\n", false},
        {"upper case", "#+BEGIN_SRC org\n", "#+END_SRC\n", false},
        {"in a heading's section", "* h\n#+begin_src org\n", "#+end_src\n", false},
        {"quote", "#+begin_quote\n", "#+end_quote\n", true},
        {"center", "#+begin_center\n", "#+end_center\n", true},
        {"special block", "#+begin_note\n", "#+end_note\n", true},
        {"no end", "#+begin_src org\n", "", true},
        {"the end of another type", "#+begin_src org\n", "#+end_example\n", true},
        {"after an ended block", "#+begin_src\n#+end_src\n", "", true},
        {"after the first end", "#+begin_src org\n#+begin_example\n#+end_src\n", "#+end_example\n", true},
        {"type that only starts alike", "#+begin_srcx\n", "#+end_srcx\n", true},
        {"LaTeX environment", "\\begin{verbatim}\n", "\\end{verbatim}\n", false},
        {"LaTeX environment of any name, ended after text", "  \\begin{Comment*} x\n", "the end \\END{comment*}  \n", false},
        {"LaTeX environment in upper case", "\\BEGIN{X}\n", "\\End{x}\n", false},
        {"LaTeX environment in a heading's section", "* h\n\\begin{x}\n", "\\end{x}\n", false},
        {"LaTeX environment after a paragraph", "a paragraph\n\\begin{x}\n", "\\end{x}\n", false},
        {"LaTeX environment without end", "\\begin{verbatim}\n", "", true},
        {"LaTeX environment ended on its begin line", "\\begin{x}\\end{x}\n", "", true},
        {"LaTeX environment with another one's end", "\\begin{x}\n", "\\end{y}\n", true},
        {"LaTeX end with text after it", "\\begin{x}\n", "\\end{x} after\n", true},
        {"block begin inside a LaTeX environment", "\\begin{x}\n#+begin_src\n\\end{x}\n", "#+end_src\n", true},
        {"LaTeX begin inside a block", "#+begin_src\n\\begin{x}\n#+end_src\n", "\\end{x}\n", true},
        {"dynamic block", "#+BEGIN: clocktable\n", "#+END:\n", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const OrgDocument doc(c.before + settings + c.after + "* FOO a\n* TODO plain task\n");
        // Some cases bring a heading `* h` of their own, so the two headings under test are
        // counted from the end: `first` is 1 with three headings and 0 with two.
        const int first = doc.headingCount() - 2;
        ASSERT_GE(first, 0);
        EXPECT_EQ(doc.keyword(first), c.counts ? "FOO" : "");
        EXPECT_EQ(doc.keyword(first + 1), c.counts ? "" : "TODO");
        // A hidden line leaves no value at all, not an empty one.
        EXPECT_EQ(doc.fileKeyword("FILETAGS").has_value(), c.counts);
    }
    // A block whose end comes only after a heading is no block.
    const OrgDocument open(QByteArray("#+begin_src org\n#+TODO: FOO | BAR\n* FOO a\n#+end_src\n"));
    EXPECT_EQ(open.keyword(0), "FOO");
}

TEST(OrgDocument, OutlineRangesParentsAndChildren)
{
    // Lines count from 0: A is 1, A1 is 3, A2 is 5 and B is 6. The headings are A 0, A1 1, A1x 2,
    // A2 3, B 4, B deep 5 and B2 6.
    const QByteArray text("pre\n* A\nbody a\n** A1\n*** A1x\n** A2\n* B\n**** B deep\n** B2\n");
    const OrgDocument doc(text);
    ASSERT_EQ(doc.headingCount(), 7);
    EXPECT_EQ(doc.firstHeadingLine(), 1);
    EXPECT_EQ(doc.children(-1), (std::vector<int>{0, 4}));
    EXPECT_EQ(doc.children(0), (std::vector<int>{1, 3}));
    // Skipped levels are allowed: `**** B deep` hangs directly below B, and so does the later `**
    // B2`, which has fewer stars than the heading before it.
    EXPECT_EQ(doc.children(4), (std::vector<int>{5, 6}));
    EXPECT_EQ(doc.heading(2).parent, 1);
    EXPECT_EQ(doc.heading(5).parent, 4);
    EXPECT_EQ(doc.heading(6).parent, 4);
    EXPECT_EQ(doc.text(doc.subtreeRange(0)), QByteArray("* A\nbody a\n** A1\n*** A1x\n** A2\n"));
    EXPECT_EQ(doc.text(doc.subtreeRange(1)), QByteArray("** A1\n*** A1x\n"));
    // The body stops at the first child, while the subtree takes the children in.
    EXPECT_EQ(doc.text(doc.bodyRange(0)), QByteArray("body a\n"));
    EXPECT_EQ(doc.text(doc.subtreeRange(6)), QByteArray("** B2\n"));
    EXPECT_EQ(doc.headingAtLine(3), 1);
    EXPECT_EQ(doc.headingAtLine(2), -1);
    // An offset in the middle of a line maps to that line, too.
    EXPECT_EQ(doc.lineAt(doc.lineStart(5) + 2), 5);
}

TEST(OrgDocument, PlanningAndPropertyDrawer)
{
    const OrgDocument doc(QByteArray(
        "* TODO Task\n  DEADLINE: <2026-03-06 Fri -2d> SCHEDULED: <2026-03-05 Thu 14:30 +1w> CLOSED: [2026-03-07 Sat]\n"
        "  :PROPERTIES:\n  :ID:       abc\n  :Effort:   0:30\n  :EMPTY:\n  not a property\n  :END:\nBody\n"
        "* Next\n:PROPERTIES:\n:ID: broken drawer without end\n* Third\n"));
    ASSERT_EQ(doc.headingCount(), 3);
    const OrgHeading &h = doc.heading(0);
    EXPECT_EQ(h.planningLine, 1);
    EXPECT_EQ(doc.planningTimestamp(0, OrgPlanningKind::Deadline), QString("<2026-03-06 Fri -2d>"));
    EXPECT_EQ(doc.planningTimestamp(0, OrgPlanningKind::Scheduled), QString("<2026-03-05 Thu 14:30 +1w>"));
    EXPECT_EQ(doc.planningTimestamp(0, OrgPlanningKind::Closed), QString("[2026-03-07 Sat]"));
    EXPECT_EQ(h.drawerBegin, 2);
    // This is the `:END:` line itself, not the line after it, so the body begins at 8.
    EXPECT_EQ(h.drawerEnd, 7);
    // `not a property` lies in the drawer but gives no entry; ID, Effort and EMPTY make 3.
    ASSERT_EQ(doc.properties(0).size(), 3u);
    EXPECT_EQ(doc.propertyValue(0, "id"), QString("abc"));
    EXPECT_EQ(doc.propertyValue(0, "EFFORT"), QString("0:30"));
    // A key without a value is present with an empty string, while an absent key gives no value.
    EXPECT_EQ(doc.propertyValue(0, "EMPTY"), QString(""));
    EXPECT_FALSE(doc.propertyValue(0, "missing"));
    EXPECT_EQ(h.bodyBegin, 8);
    EXPECT_EQ(doc.text(doc.bodyRange(0)), QByteArray("Body\n"));
    // No `:END:` comes before the next heading, so this is no drawer, and its lines belong to the
    // body that begins right after the heading.
    EXPECT_EQ(doc.heading(1).drawerBegin, -1);
    EXPECT_TRUE(doc.properties(1).empty());
    EXPECT_EQ(doc.heading(1).bodyBegin, doc.heading(1).line + 1);
    // Seven lines are indented from DEADLINE to `:END:`, yet the count is 2, so a drawer is not
    // counted line by line. The broken drawer adds nothing.
    EXPECT_EQ(doc.indentedStructureLines(), 2);
    EXPECT_EQ(doc.structureLines(), 2);
}

// An empty line after the heading, or other text before the word, makes the item plain body text.
TEST(OrgDocument, PlanningOnlyDirectlyAfterTheHeading)
{
    const OrgDocument doc(QByteArray("* TODO A\n\nSCHEDULED: <2026-03-05 Thu>\n* TODO B\nsome SCHEDULED: <2026-03-05 Thu>\n"));
    EXPECT_EQ(doc.heading(0).planningLine, -1);
    EXPECT_EQ(doc.heading(1).planningLine, -1);
}

TEST(OrgDocument, FileLevelDrawerKeywordsAndConventions)
{
    const OrgDocument crlf(QByteArray("#+TITLE: T\r\n:PROPERTIES:\r\n:AREA: home\r\n:END:\r\n* A\r\n"));
    EXPECT_TRUE(crlf.usesCrlf());
    EXPECT_EQ(crlf.lineTerminator(), QByteArray("\r\n"));
    // Keyword lines may stand before the file's drawer. Ordinary text may not, as `late` shows
    // below.
    EXPECT_EQ(crlf.fileDrawerBegin(), 1);
    ASSERT_EQ(crlf.fileProperties().size(), 1u);
    EXPECT_EQ(crlf.string(crlf.fileProperties()[0].value), "home");
    EXPECT_EQ(crlf.fileKeyword("title"), QString("T"));
    EXPECT_EQ(crlf.lineText(4), QByteArrayView("* A"));

    const OrgDocument late(QByteArray("Some text\n:PROPERTIES:\n:AREA: x\n:END:\n* A\n"));
    EXPECT_EQ(late.fileDrawerBegin(), -1);

    const OrgDocument noFinal(QByteArray("* A\n* B"));
    EXPECT_FALSE(noFinal.endsWithTerminator());
    EXPECT_FALSE(noFinal.usesCrlf());
    EXPECT_EQ(noFinal.title(1), "B");

    const OrgDocument bom(QByteArray("\xEF\xBB\xBF* TODO After BOM\n"));
    EXPECT_TRUE(bom.hasBom());
    ASSERT_EQ(bom.headingCount(), 1);
    EXPECT_EQ(bom.keyword(0), "TODO");
    // Offsets count the byte order mark, so they fit the raw bytes of the file.
    EXPECT_EQ(bom.lineStart(0), 3);
}

// E9 followed by a blank is not valid UTF-8. It decodes to one replacement character, but the
// stored bytes stay, so a file in another encoding is not damaged by reading it.
TEST(OrgDocument, InvalidUtf8IsKeptAndDecodedWithReplacement)
{
    const QByteArray text("* TODO Caf\xE9 title\n");
    const OrgDocument doc(text);
    EXPECT_EQ(doc.bytes(), text);
    EXPECT_EQ(doc.title(0), QString::fromUtf8("Caf\uFFFD title"));
}

// Generates about ten megabytes with six lines per heading. The ID of the last heading shows that
// positions are still right at the far end.
TEST(OrgDocument, ParsesAHundredThousandHeadingsQuickly)
{
    QByteArray big;
    for (int i = 0; i < 100000; ++i) {
        big += "* TODO Task number " + QByteArray::number(i) + " :work:\n";
        big += "SCHEDULED: <2026-03-05 Thu>\n:PROPERTIES:\n:ID: id-" + QByteArray::number(i) + "\n:END:\nSome body\n";
    }
    const OrgDocument doc(big);
    ASSERT_EQ(doc.headingCount(), 100000);
    EXPECT_EQ(doc.propertyValue(99999, "ID"), QString("id-99999"));
}
