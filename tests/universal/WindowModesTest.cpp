/*
 * Checks the mode table, the coordinator, key bindings and two mode classes as plain objects, with
 * no window on screen. Each test builds what it needs, so no state passes between them. Log output
 * is captured where the messages themselves are part of the expected behaviour.
 */
#include "support/LogCapture.h"
#include "universal/KeyBinding.h"
#include "universal/PlaceholderMode.h"
#include "universal/SearchMode.h"
#include "universal/UniversalWindowCoordinator.h"
#include "universal/WindowModeType.h"

#include <gtest/gtest.h>

namespace WindowModesTest {

using M = WindowModeType;

TEST(WindowModes, CasesRawValuesAndShortcutsInTabOrder)
{
    QStringList raw, keys;
    for (WindowModeType mode : WindowModeTypes::allCases()) {
        raw << WindowModeTypes::rawValue(mode);
        // The shortcut is dereferenced unchecked, so each listed mode must have one.
        keys << QString(*WindowModeTypes::keyboardShortcut(mode));
        EXPECT_EQ(WindowModeTypes::fromRawValue(WindowModeTypes::rawValue(mode)), mode);
    }
    EXPECT_EQ(raw, QStringList({"capture", "search", "kanban", "agenda", "review", "lists"}));
    EXPECT_EQ(keys, QStringList({"c", "p", "k", "a", "r", "l"}));
    EXPECT_EQ(WindowModeTypes::displayName(M::search), QStringLiteral("Search"));
    // Raw values match exactly: a capital letter, a trailing space, an empty string or an unknown
    // word gives no mode.
    for (const char *bad : {"Search", "", "search ", "settings"})
        EXPECT_FALSE(WindowModeTypes::fromRawValue(QLatin1String(bad)).has_value()) << bad;
}

TEST(WindowModes, NewCoordinatorStartsOnCaptureAndLogsIt)
{
    // The capture must exist before the coordinator, which logs its first mode while being
    // constructed.
    LogCapture log;
    UniversalWindowCoordinator coordinator;
    EXPECT_EQ(coordinator.currentMode(), M::capture);
    EXPECT_TRUE(coordinator.modeHistory().isEmpty());
    EXPECT_TRUE(coordinator.keyboardHandlerActive());
    EXPECT_TRUE(log.text().contains(QStringLiteral("Mode changed to: capture\n")));

    // Switching to the mode shown changes and logs nothing.
    LogCapture quiet;
    // The second capture starts empty, so the exact comparisons below see only what is logged
    // after construction.
    int signals_ = 0;
    QObject::connect(&coordinator, &UniversalWindowCoordinator::currentModeChanged, [&] { ++signals_; });
    coordinator.switchMode(M::capture);
    EXPECT_EQ(signals_, 0);
    EXPECT_TRUE(coordinator.modeHistory().isEmpty());
    EXPECT_EQ(quiet.text(), QString());

    coordinator.switchMode(M::kanban);
    // One switch logs two lines in this order, the first with the raw value and the second with
    // the display name.
    EXPECT_EQ(quiet.text(), QStringLiteral("Mode changed to: kanban\nUniversalWindow: Switched to Kanban\n"));
}

TEST(WindowModes, HistoryKeepsTheLatestTenModesLeft)
{
    // Starting on capture, eleven switches leave eleven modes. The oldest entry, that first
    // capture, is dropped, which leaves ten from search to review, oldest first. Repeats are kept,
    // and the current mode, lists, is not part of its own history.
    UniversalWindowCoordinator coordinator;
    for (M mode : {M::search, M::kanban, M::agenda, M::review, M::lists, M::capture, M::search, M::kanban, M::agenda,
                   M::review, M::lists})
        coordinator.switchMode(mode);
    EXPECT_EQ(coordinator.currentMode(), M::lists);
    EXPECT_EQ(coordinator.modeHistory(), QList<M>({M::search, M::kanban, M::agenda, M::review, M::lists, M::capture,
                                                   M::search, M::kanban, M::agenda, M::review}));
}

TEST(WindowModes, BindingDisplayStrings)
{
    // Modifiers are shown in the fixed order Ctrl, Shift, Alt, Meta, however the flags were
    // combined, and the key is put in upper case.
    const struct
    {
        const char *key;
        Qt::KeyboardModifiers modifiers;
        const char *shown;
    } cases[] = {
        {"j", Qt::NoModifier, "J"},
        {"p", Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+P"},
        {"x", Qt::MetaModifier | Qt::AltModifier | Qt::ShiftModifier | Qt::ControlModifier, "Ctrl+Shift+Alt+Meta+X"},
        {"Esc", Qt::NoModifier, "ESC"},
        {"Enter", Qt::NoModifier, "ENTER"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KeyBinding(QLatin1String(c.key), c.modifiers, QStringLiteral("a")).displayString(),
                  QLatin1String(c.shown))
            << c.key;
    // Every binding made is a new one.
    EXPECT_NE(KeyBinding(QStringLiteral("j"), {}, QString()).id, KeyBinding(QStringLiteral("j"), {}, QString()).id);
}

TEST(WindowModes, PlaceholderPhasesAndAnswers)
{
    // Title and icon are the same in each case, so the phase can come only from the id. An id
    // without a phase, such as "other", gives 0.
    const struct
    {
        const char *id;
        int phase;
    } cases[] = {{"search", 1}, {"kanban", 2}, {"capture", 4}, {"agenda", 4}, {"review", 4}, {"lists", 5}, {"other", 0}};
    for (const auto &c : cases) {
        PlaceholderMode mode(QLatin1String(c.id), QStringLiteral("T"), QStringLiteral("calendar"));
        EXPECT_EQ(mode.phaseNumber(), c.phase) << c.id;
        EXPECT_TRUE(mode.keyBindings().isEmpty());
        // Declining the key is what lets it travel on to the window around the mode.
        EXPECT_FALSE(mode.onKeyPress({QStringLiteral("j"), 0, {}}));
        EXPECT_TRUE(mode.canClose());
        EXPECT_TRUE(mode.showModeTabs());
        EXPECT_EQ(mode.customFooter(), nullptr);
    }
}

TEST(WindowModes, SearchModeBindingsAndTheKeysItTakes)
{
    SearchMode mode;
    QStringList keys, actions;
    for (const KeyBinding &binding : mode.keyBindings()) {
        keys << binding.displayString();
        actions << binding.action;
        EXPECT_EQ(binding.modifiers, Qt::NoModifier);
        EXPECT_FALSE(binding.group.has_value());
    }
    // The bindings are what the help lists, not a promise that the mode handles the key: ESC
    // appears here, yet the mode declines it below.
    EXPECT_EQ(keys, QStringList({"J", "K", "ENTER", "ESC"}));
    EXPECT_EQ(actions, QStringList({"Next result", "Previous result", "Open selected", "Close"}));
    EXPECT_EQ(mode.title(), QStringLiteral("Search"));
    EXPECT_EQ(mode.icon(), QStringLiteral("magnifyingglass"));
    // Without a view on screen the keys are still the mode's.
    for (const char *taken : {"j", "J", "k", "K", "\r"})
        EXPECT_TRUE(mode.onKeyPress({QLatin1String(taken), 0, {}})) << taken;
    // Escape is left for the window to act on. "jj" shows that the whole text is compared, not
    // just its first character, and empty text matches nothing.
    for (const char *declined : {"\x1b", "x", "", "jj"})
        EXPECT_FALSE(mode.onKeyPress({QLatin1String(declined), 0, {}})) << declined;
}

} // namespace WindowModesTest
