/*
 * Checks how free text is made fit for an Org file: titles, property values and keys, tags, body
 * text and slugs go through OrgSanitizer and are compared with the expected result. The last test
 * joins it to the editor: one multi-line text goes into a heading's title, properties and body,
 * each edit is applied before the next is computed, and the document is read back to see that it
 * still has two headings with their own data.
 */
#include "halvornd/org/OrgDocument.h"
#include "halvornd/org/OrgEditor.h"
#include "halvornd/org/OrgSanitizer.h"

#include <gtest/gtest.h>

TEST(OrgSanitizer, Titles)
{
    // The bell literal is split because a hex escape takes every hex digit that follows: unsplit,
    // it would swallow the c of char. An empty optional, not an empty string, is expected where
    // nothing visible is left.
    const struct
    {
        QString in;
        std::optional<QString> out;
    } cases[] = {
        {"Call Ann", QString("Call Ann")},
        {"  two\n lines\r\nhere\t! ", QString("two lines here !")},
        {"bell\x07" "char", QString("bell char")},
        {"ends in tags :a:b:", QString::fromUtf8("ends in tags :a:b\uA789")},
        {":only:", QString::fromUtf8(":only\uA789")},
        {"time 10:30:", QString("time 10:30:")}, // no blank before the colon run
        {"ratio a:b:", QString("ratio a:b:")},
        // Read by org as a priority or as the COMMENT keyword: broken by a zero-width space.
        {"[#A] urgent", QString::fromUtf8("[\u200B#A] urgent")},
        {"[#B]", QString::fromUtf8("[\u200B#B]")},
        {"[#C]oncise", QString::fromUtf8("[\u200B#C]oncise")},
        {"COMMENT on the draft", QString::fromUtf8("\u200BCOMMENT on the draft")},
        {"COMMENT", QString::fromUtf8("\u200BCOMMENT")},
        {"COMMENTS from Ann", QString("COMMENTS from Ann")},
        {"see [#A] later", QString("see [#A] later")},
        {"\n\t \r", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.in.toStdString());
        EXPECT_EQ(OrgSanitizer::title(c.in), c.out);
    }
}

TEST(OrgSanitizer, PropertyValuesAndKeys)
{
    EXPECT_EQ(OrgSanitizer::propertyValue("DESCRIPTION", "line 1\r\nline 2\nline 3\r"), "line 1\\nline 2\\nline 3");
    EXPECT_EQ(OrgSanitizer::restoreDescription("line 1\\nline 2"), "line 1\nline 2");
    // A blank replaces each break here, so :END: and the star end up mid-line, where org reads
    // neither a drawer end nor a heading.
    EXPECT_EQ(OrgSanitizer::propertyValue("WAITING_FOR", "Ann\n:END:\n* TODO x"), "Ann :END: * TODO x");
    // The control character leaves no blank behind, unlike the bell in a title.
    EXPECT_EQ(OrgSanitizer::propertyValue("X", QString("a\x01" "b\tc  ")), "ab c");
    for (const char *ok : {"ID", "Effort", "RECUR_FROM", "my-key+"})
        EXPECT_TRUE(OrgSanitizer::isValidPropertyKey(ok)) << ok;
    for (const char *bad : {"", "END", "end", "PROPERTIES", "two words", "a:b", "tab\tkey"})
        EXPECT_FALSE(OrgSanitizer::isValidPropertyKey(bad)) << bad;
}

TEST(OrgSanitizer, Tags)
{
    // Blank names and the second @phone are dropped, and the order of the rest is kept.
    EXPECT_EQ(OrgSanitizer::tags({"@phone", "two words", "a:b", "", "  ", "@phone", "Küche", "50%", "x-y"}),
              QStringList({"@phone", "two_words", "a_b", "Küche", "50%", "x_y"}));
}

TEST(OrgSanitizer, BodyText)
{
    EXPECT_EQ(OrgSanitizer::bodyText("a\r\nb\rc\nd", "\r\n"), QByteArray("a\r\nb\r\nc\r\nd"));
    // A would-be heading gets a blank in front, other lines org would act on get a comma, placed
    // before any indentation. The literal ends at its NUL on becoming a QString, so z is not part
    // of the input.
    EXPECT_EQ(OrgSanitizer::bodyText("* heading\n** two\n*bold*\n:END:\n:PROPERTIES:\n#+begin_src\n#+END_SRC\n#+TODO: A | B\n"
                                     ":not drawer: x\nSCHEDULED: <2030-01-01 Tue>\n  DEADLINE: <2030-01-02 Wed>\nCLOSED: [2030-01-01]\n"
                                     "not SCHEDULED: here\nnul\x00z",
                                     "\n"),
              QByteArray(" * heading\n ** two\n*bold*\n,:END:\n,:PROPERTIES:\n,#+begin_src\n,#+END_SRC\n,#+TODO: A | B\n"
                         ":not drawer: x\n,SCHEDULED: <2030-01-01 Tue>\n,  DEADLINE: <2030-01-02 Wed>\n,CLOSED: [2030-01-01]\n"
                         "not SCHEDULED: here\nnul"));
    // The explicit length keeps the NUL in the string: bodyText drops it and goes on to z.
    EXPECT_EQ(OrgSanitizer::bodyText(QString::fromUtf8("nul\0z", 5)), QByteArray("nulz"));
}

TEST(OrgSanitizer, Slugs)
{
    EXPECT_EQ(OrgSanitizer::slug("Move House!"), "move-house");
    EXPECT_EQ(OrgSanitizer::slug("Ünïcode  Stuff"), "ünïcode--stuff");
    EXPECT_EQ(OrgSanitizer::slug("../.."), "untitled");
    EXPECT_EQ(OrgSanitizer::slug(".hidden"), "hidden");
    // The limit counts UTF-8 bytes: 80 letters of two bytes make 160, cut to 64, which is 32
    // letters.
    EXPECT_EQ(OrgSanitizer::slug(QString(80, u'é')).toUtf8().size(), 64);
}

// Hostile values written through the editor never change the heading tree.
TEST(OrgSanitizer, HostileValuesKeepTheStructure)
{
    const QByteArray text("* TODO Task\n* TODO Next\n");
    const OrgEditor editor;
    OrgDocument doc(text);
    const QString evil = "x\n:END:\n* DONE injected :tag:\n#+begin_src\n";
    doc = doc.applied(editor.setTitle(doc, 0, *OrgSanitizer::title(evil)));
    doc = doc.applied(editor.setProperty(doc, 0, "DESCRIPTION",
                                         OrgSanitizer::propertyValue("DESCRIPTION", evil).toUtf8()));
    doc = doc.applied(editor.setProperty(doc, 0, "WAITING_FOR",
                                         OrgSanitizer::propertyValue("WAITING_FOR", evil).toUtf8()));
    doc = doc.applied(editor.setTags(doc, 0, OrgSanitizer::tags({"a:b", "c d"})));
    // The text goes in raw, so the checks below also cover what appendBody does to it.
    doc = doc.applied(editor.appendBody(doc, 0, evil));
    ASSERT_EQ(doc.headingCount(), 2);
    EXPECT_EQ(doc.keyword(0), "TODO");
    EXPECT_EQ(doc.tags(0), QStringList({"a_b", "c_d"}));
    EXPECT_EQ(doc.properties(0).size(), 2u);
    // The break at the end of the text was dropped on the way in and does not come back.
    EXPECT_EQ(OrgSanitizer::restoreDescription(*doc.propertyValue(0, "DESCRIPTION")),
              QString("x\n:END:\n* DONE injected :tag:\n#+begin_src"));
    EXPECT_EQ(doc.title(1), "Next");
    EXPECT_EQ(doc.heading(0).subtreeEnd, doc.heading(1).line);

    // A note whose first line looks like a planning line gives the entry no date.
    const OrgDocument noted = doc.applied(editor.appendBody(doc, 1, "SCHEDULED: <2030-01-01 Tue>\nCLOSED: [2030-01-01 Tue]"));
    EXPECT_FALSE(noted.planningTimestamp(1, OrgPlanningKind::Scheduled));
    EXPECT_FALSE(noted.planningTimestamp(1, OrgPlanningKind::Closed));

    // A title that ends like tags stays a title, on a heading with and without tags.
    for (int h : {0, 1}) {
        // Both turns start from doc, so heading 0 has two tags and heading 1 none.
        const OrgDocument t = doc.applied(editor.setTitle(doc, h, *OrgSanitizer::title("Call :phone:\r\n")));
        EXPECT_EQ(t.title(h), QString::fromUtf8("Call :phone\uA789"));
        EXPECT_EQ(t.tags(h), doc.tags(h));
        EXPECT_EQ(t.headingCount(), 2);
    }
}
