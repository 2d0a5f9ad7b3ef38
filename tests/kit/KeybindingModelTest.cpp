/*
 * Pins down the keybinding vocabulary: the help table of each scheme, how a manager stores and
 * reloads the chosen scheme, and how raw strings map to enum values. Expected tables are built by
 * a small helper and compared whole with what the schemes answer. The manager tests share a
 * fixture that resets the stored settings around each test, because a scheme set by one manager is
 * read back by the next one that loads. The last test covers the shared clipboard and the
 * pending-command state, which need no stored settings.
 */
#include "kit/EmacsScheme.h"
#include "kit/GTDClipboard.h"
#include "kit/KeybindingManager.h"
#include "kit/KeybindingMode.h"
#include "kit/StandardScheme.h"
#include "kit/VimCommandState.h"
#include "kit/VimScheme.h"
#include "platform/Defaults.h"
#include "support/TempHome.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Rows = QList<KeybindingScheme::HelpRow>;

// Decodes both halves as UTF-8, since keys such as ↑ / ↓ are not Latin-1. The order given is kept,
// and it matters: lists compare equal only row by row.
Rows rows(std::initializer_list<std::pair<const char *, const char *>> pairs)
{
    Rows list;
    for (const auto &[key, text] : pairs)
        list.append({QString::fromUtf8(key), QString::fromUtf8(text)});
    return list;
}

// Written out by hand, so a context added to the enum is checked only once it is listed here too.
const QList<KeybindingContext> allContexts{KeybindingContext::taskList, KeybindingContext::projectList,
                                           KeybindingContext::areaList, KeybindingContext::inbox,
                                           KeybindingContext::agenda,   KeybindingContext::archive,
                                           KeybindingContext::search,   KeybindingContext::capture};

// The help doesn't depend on the context: one table per scheme must come back for all the listed
// contexts, with the same wording, order and length.
TEST(KeybindingSchemes, EachAnswersItsTwentyRowsForEveryContext)
{
    const Rows standard = rows({{"↑ / ↓", "Move up / down"},
                                {"Ctrl+↑ / Ctrl+↓", "Go to top / bottom"},
                                {"← / →", "Previous / next section"},
                                {"Tab", "Next section"},
                                {"Ctrl+C", "Copy"},
                                {"Ctrl+V", "Paste"},
                                {"Ctrl+X", "Cut"},
                                {"Ctrl+Z", "Undo"},
                                {"Ctrl+Shift+Z", "Redo"},
                                {"Ctrl+A", "Select all"},
                                {"Ctrl+F", "Search"},
                                {"Ctrl+N", "New item"},
                                {"Ctrl+E", "Edit"},
                                {"Ctrl+R", "Refresh"},
                                {"Ctrl+W", "Close"},
                                {"Return", "Edit"},
                                {"Delete", "Delete item"},
                                {"Space", "Complete"},
                                {"Esc", "Clear selection"},
                                {"?", "Show help"}});
    const Rows vim = rows({{"j / k", "Move down / up"},
                           {"gg / G", "Go to top / bottom"},
                           {"{ / }", "Previous / next section"},
                           {"dd", "Delete item"},
                           {"yy", "Yank (copy) item"},
                           {"5dd", "Delete 5 items"},
                           {"x", "Mark complete"},
                           {"t", "Toggle state"},
                           {"e / i", "Edit item"},
                           {"o / O", "New item below / above"},
                           {"p / P", "Paste below / above"},
                           {"r", "Refile"},
                           {"F", "Toggle focus"},
                           {"A", "Archive"},
                           {"s", "Set schedule"},
                           {"D", "Set deadline"},
                           {"/", "Search"},
                           {"?", "Show this help"},
                           {"R", "Refresh"},
                           {"q", "Close / quit"}});
    // Texts may repeat within a table: C-a / C-e and M-< / M-> both go to top / bottom. A row is
    // told apart by its keys.
    const Rows emacs = rows({{"C-n / C-p", "Move down / up"},
                             {"C-a / C-e", "Go to top / bottom"},
                             {"M-< / M->", "Go to top / bottom"},
                             {"C-v / M-v", "Page down / up"},
                             {"C-c C-c", "Complete task"},
                             {"C-c C-t", "Toggle state"},
                             {"C-c C-s", "Set schedule"},
                             {"C-c C-d", "Set deadline"},
                             {"C-c C-w", "Refile"},
                             {"C-c C-a", "Archive"},
                             {"C-w", "Cut"},
                             {"M-w", "Copy"},
                             {"C-y", "Paste"},
                             {"C-k", "Delete"},
                             {"C-s", "Search"},
                             {"C-x C-s", "Refresh/save"},
                             {"C-x C-c", "Close"},
                             {"C-h", "Show help"},
                             {"C-g", "Cancel"},
                             {"RET", "Edit"}});
    const StandardScheme standardScheme;
    const VimScheme vimScheme;
    const EmacsScheme emacsScheme;
    // Holds references, so the schemes and tables above must outlive the array of cases.
    struct Case {
        const char *name;
        const KeybindingScheme &scheme;
        const Rows &table;
    };
    const Case cases[] = {{"standard", standardScheme, standard}, {"vim", vimScheme, vim}, {"emacs", emacsScheme, emacs}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Checks the expected table itself, so a row lost while editing it stops the test here
        // instead of showing up as a scheme's mismatch.
        ASSERT_EQ(c.table.size(), 20);
        for (KeybindingContext context : allContexts)
            EXPECT_EQ(c.scheme.helpText(context), c.table);
    }
}

// The home member is constructed before SetUp and destroyed after TearDown, so both resets run
// while it exists.
class KeybindingManagerTest : public ::testing::Test
{
protected:
    void SetUp() override { Defaults::resetForTesting(); }
    void TearDown() override { Defaults::resetForTesting(); }
    TempHome home;
};

// Only the exact lower-case string of a scheme is taken from the settings; with anything else,
// loading leaves the manager's scheme as it was.
TEST_F(KeybindingManagerTest, LoadTakesOnlyAnExactRawValue)
{
    struct Case {
        const char *name;
        QVariant stored;
        KeybindingSchemeType expected;
    };
    // Emacs as the expected value means the stored one was ignored: "Vim" fails on its capital, 2
    // on not being a scheme's string.
    const Case cases[] = {
        {"nothing stored", QVariant(), KeybindingSchemeType::emacs},
        {"capital V", QStringLiteral("Vim"), KeybindingSchemeType::emacs},
        {"a number", 2, KeybindingSchemeType::emacs},
        {"blank", QStringLiteral(""), KeybindingSchemeType::emacs},
        {"vim", QStringLiteral("vim"), KeybindingSchemeType::vim},
        {"standard", QStringLiteral("standard"), KeybindingSchemeType::standard},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        KeybindingManager manager;
        // Starts from emacs, not the initial standard, so that keeping the scheme can be told from
        // falling back to the default. This call also writes the setting, so the case's own value
        // has to be stored after it.
        manager.setScheme(KeybindingSchemeType::emacs);
        Defaults::standard().setValue(KeybindingManager::schemeKey, c.stored);
        manager.loadScheme();
        EXPECT_EQ(manager.schemeType(), c.expected);
    }
}

TEST_F(KeybindingManagerTest, SetSchemeStoresTheRawValueAndAnswersItsTable)
{
    KeybindingManager manager;
    // The state before any load or set.
    EXPECT_EQ(manager.schemeType(), KeybindingSchemeType::standard);
    EXPECT_EQ(manager.mode(), KeybindingMode::normal);
    // Attached before the change, as a spy counts only signals emitted after its construction.
    QSignalSpy changes(&manager, &KeybindingManager::schemeTypeChanged);
    manager.setScheme(KeybindingSchemeType::emacs);
    EXPECT_EQ(Defaults::standard().string(KeybindingManager::schemeKey), QStringLiteral("emacs"));
    EXPECT_EQ(changes.size(), 1);
    // A second manager starts at standard, so it can have emacs only from the stored setting.
    KeybindingManager fresh;
    fresh.loadScheme();
    EXPECT_EQ(fresh.schemeType(), KeybindingSchemeType::emacs);
    EXPECT_EQ(fresh.helpText(KeybindingContext::capture).first().first, "C-n / C-p");
    fresh.setScheme(KeybindingSchemeType::vim);
    EXPECT_EQ(fresh.helpText(KeybindingContext::taskList).first().first, "j / k");
    fresh.setMode(KeybindingMode::visual);
    EXPECT_EQ(fresh.mode(), KeybindingMode::visual);
}

TEST(KeybindingVocabulary, RawValuesAndOrders)
{
    EXPECT_EQ(keybindingSchemeTypeAllCases(), (QList<KeybindingSchemeType>{
                                                  KeybindingSchemeType::vim, KeybindingSchemeType::emacs,
                                                  KeybindingSchemeType::standard}));
    // Matching is case-sensitive, and an unknown string gives no value rather than a default.
    EXPECT_EQ(keybindingSchemeTypeFromRawValue("Vim"), std::nullopt);
    EXPECT_EQ(keybindingModeFromRawValue("search"), KeybindingMode::search);
    EXPECT_EQ(keybindingModeFromRawValue("Normal"), std::nullopt);
    EXPECT_EQ(vimOperatorFromRawValue(">"), VimOperator::indent);
    EXPECT_EQ(vimOperatorFromRawValue("<"), VimOperator::outdent);
    EXPECT_EQ(vimOperatorFromRawValue("x"), std::nullopt);
    // The whole string must match: a doubled key is not read as its first letter.
    EXPECT_EQ(vimOperatorFromRawValue("dd"), std::nullopt);
    // Round trip for the operators not checked above. If two of them shared a raw value, one would
    // come back as the other and fail.
    for (VimOperator op : {VimOperator::delete_, VimOperator::yank, VimOperator::change, VimOperator::mark,
                           VimOperator::goTo, VimOperator::fold})
        EXPECT_EQ(vimOperatorFromRawValue(vimOperatorRawValue(op)), op);
}

TEST(KeybindingVocabulary, ClipboardStartsEmptyAndCommandStateResets)
{
    // One object for the whole process, so these checks hold only while nothing run earlier has
    // filled it.
    GTDClipboard &clipboard = GTDClipboard::shared();
    EXPECT_TRUE(clipboard.defaultRegister.isEmpty());
    EXPECT_TRUE(clipboard.namedRegisters.isEmpty());
    EXPECT_FALSE(clipboard.lastOperation.has_value());
    EXPECT_EQ(&clipboard, &GTDClipboard::shared());

    VimCommandState state;
    // With no count typed, a command applies once.
    EXPECT_EQ(state.effectiveCount(), 1);
    state.count = 3;
    state.register_ = QLatin1Char('a');
    state.keyBuffer = QStringLiteral("d");
    // Register, count, then keys: a gives "a, followed by 3 and d.
    EXPECT_EQ(state.displayString(), "\"a3d");
    EXPECT_EQ(state.effectiveCount(), 3);
    state.reset();
    // Empty only if reset cleared the register, the count and the keys alike.
    EXPECT_EQ(state.displayString(), "");
}

} // namespace
