/*
 * Pins down how heading ids are formed and which edits they survive. An id is either the heading's
 * own ID property or a hash of workspace, file path, normalised title and a counter for repeated
 * titles; edits made through OrgEditor show what leaves it alone. A separate registry turns
 * repeated ids into distinct ones, and its answers depend on the order of the calls.
 */
#include "halvornd/org/OrgEditor.h"
#include "halvornd/org/OrgIdRegistry.h"
#include "halvornd/org/OrgIds.h"

#include <gtest/gtest.h>

namespace {

// This value and the path below go into the hash, so changing either one invalidates the literal
// ids expected in the tests.
const QString ws = "default";
const QString path = "Areas/Home/Tasks.org";

} // namespace

TEST(OrgIds, DerivedIdFormula)
{
    // SHA-1 of "default\0Areas/Home/Tasks.org\0Pay rent\0" + n, first 16 hex digits.
    EXPECT_EQ(OrgIds::derivedId(ws, path, "Pay rent", 0), "h-033386a3a4d561a6");
    EXPECT_EQ(OrgIds::derivedId(ws, path, "Pay rent", 1), "h-b3c04bf829241b67");
    // Outer blanks go, inner runs shrink to one, and the cookies [1/2] and [50%] vanish, while [x]
    // is ordinary title text and stays.
    EXPECT_EQ(OrgIds::normaliseTitle("  Pay   rent [1/2]  [50%] [x] "), "Pay rent [x]");
}

TEST(OrgIds, IdPropertyWinsAndDuplicateTitlesAreCounted)
{
    // The first two titles both normalise to "Pay rent", so they hash with n = 0 and n = 1. An ID
    // line without a value counts as no id, which is why the fourth heading gets a derived one.
    const OrgDocument doc(QByteArray("* TODO Pay rent\n* DONE Pay  rent [1/1]\n* X\n:PROPERTIES:\n:ID: own-id\n:END:\n"
                                     "* TODO Empty id\n:PROPERTIES:\n:ID:\n:END:\n"));
    const QStringList ids = OrgIds::ids(doc, ws, path);
    ASSERT_EQ(ids.size(), 4);
    EXPECT_EQ(ids[0], "h-033386a3a4d561a6");
    EXPECT_EQ(ids[1], "h-b3c04bf829241b67");
    EXPECT_EQ(ids[2], "own-id");
    EXPECT_TRUE(ids[3].startsWith("h-"));
    EXPECT_TRUE(OrgIds::needsMaterialising(doc, 0));
    EXPECT_FALSE(OrgIds::needsMaterialising(doc, 2));
    EXPECT_TRUE(OrgIds::needsMaterialising(doc, 3));
}

TEST(OrgIds, DerivedIdSurvivesStateDateAndOtherEditsButNotARename)
{
    const QByteArray text("* Header\n* TODO Call Ann :phone:\nbody\n* NEXT Other\n");
    const OrgEditor editor;
    const OrgDocument doc(text);
    const QString id = OrgIds::ids(doc, ws, path)[1];

    OrgDocument changed = doc.applied(editor.setKeyword(doc, 1, "DONE"));
    changed = changed.applied(editor.setPlanning(changed, 1, OrgPlanningKind::Deadline, "<2026-03-05 Thu>"));
    changed = changed.applied(editor.setTags(changed, 1, {"x"}));
    changed = changed.applied(editor.setPriority(changed, 1, 'A'));
    changed = changed.applied(editor.setTitle(changed, 2, "Renamed other"));
    // The move makes this heading number 0, hence the different index in the checks that follow.
    changed = changed.applied(editor.moveSubtree(changed, 1, {OrgEditor::InsertPoint::FirstTopLevel}));
    ASSERT_EQ(changed.title(0), "Call Ann");
    EXPECT_EQ(OrgIds::ids(changed, ws, path)[0], id);

    const OrgDocument renamed = doc.applied(editor.setTitle(doc, 1, "Call Bob"));
    EXPECT_NE(OrgIds::ids(renamed, ws, path)[1], id);
    EXPECT_NE(OrgIds::ids(doc, ws, "Inbox.org")[1], id);
    EXPECT_NE(OrgIds::ids(doc, "other", path)[1], id);
}

TEST(OrgIds, MaterialisingWritesTheDerivedIdSoItStaysValid)
{
    const QByteArray text("* TODO Call Ann\n");
    const OrgDocument doc(text);
    const QString id = OrgIds::ids(doc, ws, path)[0];
    const OrgDocument written = doc.applied(OrgEditor().setProperty(doc, 0, "ID", id.toUtf8()));
    EXPECT_EQ(written.bytes(), "* TODO Call Ann\n:PROPERTIES:\n:ID: " + id.toUtf8() + "\n:END:\n");
    const OrgDocument renamed = written.applied(OrgEditor().setTitle(written, 0, "Call Bob"));
    // The new title would hash to something else; the id holds because the stored property is used
    // before any derivation.
    EXPECT_EQ(OrgIds::ids(renamed, ws, path)[0], id);
}

TEST(OrgIds, NewUuidsAreLowerCase)
{
    const QString a = OrgIds::newUuid();
    // 32 hex digits and four hyphens, without braces.
    EXPECT_EQ(a.size(), 36);
    EXPECT_EQ(a, a.toLower());
    EXPECT_NE(a, OrgIds::newUuid());
}

TEST(OrgIdRegistry, LaterCopiesGetNumberedIds)
{
    OrgIdRegistry reg;
    EXPECT_EQ(reg.assign("a").id, "a");
    EXPECT_FALSE(reg.assign("b").duplicate);
    const auto second = reg.assign("a");
    EXPECT_TRUE(second.duplicate);
    EXPECT_EQ(second.id, "a~2");
    EXPECT_EQ(reg.assign("a").id, "a~3");
    // A real id that looks like a generated one is skipped over.
    EXPECT_EQ(reg.assign("b~2").id, "b~2");
    // Both b and b~2 are taken by now, so the number moves on to 3.
    EXPECT_EQ(reg.assign("b").id, "b~3");
    EXPECT_EQ(OrgIdRegistry::baseId("a~3"), "a");
    // The suffix is cut off when a number follows the tilde, but not for other text.
    EXPECT_EQ(OrgIdRegistry::baseId("a~x"), "a~x");
    EXPECT_EQ(OrgIdRegistry::baseId("plain"), "plain");
}
