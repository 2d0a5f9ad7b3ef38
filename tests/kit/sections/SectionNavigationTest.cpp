/*
 * Checks keyboard movement through the panel's sections as plain logic, without widgets or a
 * store, and the table that turns keys into notifications. The order, the open sections and the
 * task counts come in as one value, and a move changes a SelectionState in place. The helpers run
 * and state apply one move and turn the result into a value that can be compared. Each table case
 * starts from a fresh selection, so no case depends on the one before.
 */
#include "base/AppNotifications.h"
#include "kit/sections/SectionNavigation.h"
#include "kit/sections/SectionsPanelKeys.h"
#include "kit/sections/SelectionState.h"

#include <gtest/gtest.h>

namespace {

using S = SectionType;
using Sel = std::optional<std::pair<SectionType, int>>;
// Lets a table row name its move as data; run turns it into the call.
enum class Op { down, up, nextSection, prevSection, top, bottom };

// Overdue 2 tasks (expanded), Inbox 3 (folded), Next 0 (expanded),
// Projects 1 (expanded), Waiting 2 (expanded), Someday missing from the order.
SectionNavigation::Sections fixture()
{
    SectionNavigation::Sections s;
    s.order = {S::overdue, S::inbox, S::next, S::projects, S::waiting};
    // Each section that gets skipped fails exactly one condition: Inbox is merely folded, Next
    // merely empty, and Someday, though open and with four tasks, merely absent from the order. A
    // lost check therefore shows up on its own.
    s.expanded = {S::overdue, S::next, S::projects, S::waiting, S::someday};
    s.counts = {{S::overdue, 2}, {S::inbox, 3}, {S::next, 0}, {S::projects, 1}, {S::waiting, 2}, {S::someday, 4}};
    return s;
}

void run(Op op, SelectionState &sel, const SectionNavigation::Sections &s)
{
    // Without a default branch the compiler can warn when a new move is added to Op but not
    // handled here.
    switch (op) {
    case Op::down: SectionNavigation::navigateDown(sel, s); break;
    case Op::up: SectionNavigation::navigateUp(sel, s); break;
    case Op::nextSection: SectionNavigation::navigateNextSection(sel, s); break;
    case Op::prevSection: SectionNavigation::navigatePrevSection(sel, s); break;
    case Op::top: SectionNavigation::jumpToTop(sel, s); break;
    case Op::bottom: SectionNavigation::jumpToBottom(sel, s); break;
    }
}

Sel state(const SelectionState &sel)
{
    // The index means something only together with a section, so no section gives no value at all.
    if (!sel.selectedSection())
        return std::nullopt;
    return std::make_pair(*sel.selectedSection(), sel.selectedIndex());
}

} // namespace

TEST(SectionNavigation, NavigableSectionsSkipFoldedEmptyAndMissingOnes)
{
    EXPECT_EQ(SectionNavigation::navigable(fixture()), (QList<S>{S::overdue, S::projects, S::waiting}));
}

TEST(SectionNavigation, MovesFromEachStartingPoint)
{
    struct Case
    {
        const char *what;
        // No value means that nothing is selected at the start.
        Sel start;
        Op op;
        Sel expected;
    };
    // Two rows traced: down from overdue 1, the last of its 2 tasks, passes the folded Inbox and
    // the empty Next and lands on projects 0. Previous section from projects 0 goes to the last
    // overdue task, 2 - 1 = 1. An index past the end is not pulled back into range: up from
    // overdue 5 gives 4, although the section has just 2 tasks.
    const Case cases[] = {
        {"down without selection takes the first task", std::nullopt, Op::down, std::make_pair(S::overdue, 0)},
        {"up without selection does nothing", std::nullopt, Op::up, std::nullopt},
        {"prev section without selection does nothing", std::nullopt, Op::prevSection, std::nullopt},
        {"next section without selection takes the first", std::nullopt, Op::nextSection, std::make_pair(S::overdue, 0)},
        {"down inside a section", std::make_pair(S::overdue, 0), Op::down, std::make_pair(S::overdue, 1)},
        {"down off a section skips folded and empty ones", std::make_pair(S::overdue, 1), Op::down,
         std::make_pair(S::projects, 0)},
        {"down on the last task stays (no wrap)", std::make_pair(S::waiting, 1), Op::down, std::make_pair(S::waiting, 1)},
        {"up on the first task stays (no wrap)", std::make_pair(S::overdue, 0), Op::up, std::make_pair(S::overdue, 0)},
        {"up off a section lands on the previous one's last task", std::make_pair(S::waiting, 0), Op::up,
         std::make_pair(S::projects, 0)},
        {"prev section lands on its last task", std::make_pair(S::projects, 0), Op::prevSection,
         std::make_pair(S::overdue, 1)},
        {"next section from the last stays", std::make_pair(S::waiting, 0), Op::nextSection, std::make_pair(S::waiting, 0)},
        {"next section from a folded one stays", std::make_pair(S::inbox, 1), Op::nextSection, std::make_pair(S::inbox, 1)},
        {"down inside a folded section still moves", std::make_pair(S::inbox, 0), Op::down, std::make_pair(S::inbox, 1)},
        {"top", std::make_pair(S::waiting, 1), Op::top, std::make_pair(S::overdue, 0)},
        {"bottom", std::nullopt, Op::bottom, std::make_pair(S::waiting, 1)},
        {"past the end after a shrink: down moves on", std::make_pair(S::overdue, 5), Op::down,
         std::make_pair(S::projects, 0)},
        {"past the end after a shrink: up steps back one", std::make_pair(S::overdue, 5), Op::up,
         std::make_pair(S::overdue, 4)},
    };
    for (const Case &c : cases) {
        SelectionState sel;
        // Without a start the new SelectionState stays as it was created, which is the "nothing
        // selected" case.
        if (c.start)
            sel.select(c.start->first, c.start->second);
        run(c.op, sel, fixture());
        EXPECT_EQ(state(sel), c.expected) << c.what;
    }
}

TEST(SectionNavigation, NothingNavigableLeavesTheSelectionAlone)
{
    SectionNavigation::Sections empty = fixture();
    // The order and the open sections stay; a section without a count is treated as empty, so none
    // can be entered.
    empty.counts.clear();
    for (Op op : {Op::down, Op::up, Op::nextSection, Op::prevSection, Op::top, Op::bottom}) {
        SelectionState none;
        run(op, none, empty);
        EXPECT_EQ(state(none), std::nullopt);
        SelectionState some;
        some.select(S::inbox, 2);
        // Only section moves and jumps are held to this rule. Up works from the index alone, as
        // the step from overdue 5 to 4 in the table above shows.
        if (op != Op::up && op != Op::down) {
            run(op, some, empty);
            EXPECT_EQ(state(some), std::make_pair(S::inbox, 2));
        }
    }
}

TEST(SectionNavigation, ActiveTaskOnlyInsideTheList)
{
    SelectionState sel;
    EXPECT_FALSE(SectionNavigation::hasActiveTask(sel, fixture()));
    // Overdue holds two tasks, so 1 is the last valid index and 2 is one past the end.
    sel.select(S::overdue, 1);
    EXPECT_TRUE(SectionNavigation::hasActiveTask(sel, fixture()));
    sel.select(S::overdue, 2); // the list shrank below the selection
    EXPECT_FALSE(SectionNavigation::hasActiveTask(sel, fixture()));
}

TEST(SectionsPanelKeys, KeysPostTheirNotifications)
{
    namespace N = AppNotifications;
    struct Case
    {
        int key;
        Qt::KeyboardModifiers mods;
        // Only labels a failure; the lookup gets the key and the modifiers.
        QString text;
        // No value means that the panel leaves the key alone.
        std::optional<QString> expected;
    };
    // Modifiers are part of the match: J moves by task and Shift+J by section, while Shift+O does
    // nothing although O folds.
    const Case cases[] = {
        {Qt::Key_J, Qt::NoModifier, "j", N::navigateDown},
        {Qt::Key_Down, Qt::NoModifier, "", N::navigateDown},
        {Qt::Key_K, Qt::NoModifier, "k", N::navigateUp},
        {Qt::Key_J, Qt::ShiftModifier, "J", N::navigateNextSection},
        {Qt::Key_Left, Qt::NoModifier, "", N::navigatePrevSection},
        {Qt::Key_Return, Qt::NoModifier, "\r", N::activateSelection},
        {Qt::Key_O, Qt::NoModifier, "o", N::toggleFold},
        {Qt::Key_G, Qt::NoModifier, "g", N::jumpToTop},
        {Qt::Key_G, Qt::ShiftModifier, "G", N::jumpToBottom},
        {Qt::Key_Slash, Qt::NoModifier, "/", N::focusQuickAdd},
        {Qt::Key_C, Qt::NoModifier, "c", N::openCapture},
        {Qt::Key_Q, Qt::NoModifier, "q", SectionsPanelKeys::closeWindow()},
        {Qt::Key_I, Qt::ControlModifier, "\t", std::nullopt}, // the menu's Ctrl+I
        {Qt::Key_X, Qt::NoModifier, "x", std::nullopt},
        {Qt::Key_O, Qt::ShiftModifier, "O", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SectionsPanelKeys::notificationFor(c.key, c.mods), c.expected) << c.text.toStdString();
}
