/*
 * Drives a shown window with synthetic key events and compares the KeybindingAction values that
 * come out with an expected list. The fixture hands one callback to both the navigation handler
 * and TaskListKeys, so their actions land in a single list in the order they are sent. Keys go to
 * whichever widget has the focus, so the focus has to be settled before anything is typed. The
 * table test shares one fixture between its cases and therefore clears the recorded actions, the
 * range and any pending keys around each of them.
 */
#include "kit/KeybindingAction.h"
#include "kit/NavigationKeyHandler.h"
#include "tasks/TaskListKeys.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// GoogleTest finds this through argument-dependent lookup, so it stands in the global namespace
// and not in the anonymous one below. Failed comparisons then print the description.
void PrintTo(const KeybindingAction &action, std::ostream *os)
{
    *os << action.description().toStdString();
}

namespace {

using K = KeybindingAction::Kind;

struct TypedKey {
    Qt::Key key;
    QString text;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Builds the key, text and modifiers a keyboard would give for one ASCII character. Qt has one key
// code per letter, so 'd' becomes Key_A + 3 = Key_D without a modifier, and 'P' becomes Key_P with
// Shift.
TypedKey typedChar(char c)
{
    // For digits the cast alone is right, as Qt::Key_3 has the same value as '3'.
    Qt::Key key = Qt::Key(c);
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    if (c >= 'a' && c <= 'z') {
        key = Qt::Key(Qt::Key_A + (c - 'a'));
    } else if (c >= 'A' && c <= 'Z') {
        key = Qt::Key(Qt::Key_A + (c - 'A'));
        modifiers = Qt::ShiftModifier;
    }
    return {key, QString(QLatin1Char(c)), modifiers};
}

QList<TypedKey> typed(const char *text)
{
    QList<TypedKey> keys;
    for (const char *c = text; *c; ++c)
        keys.append(typedChar(*c));
    return keys;
}

KeybindingAction act(K kind, qint64 count = 0, bool flag = false)
{
    return KeybindingAction{kind, count, flag};
}

// A screen-like area holding a list, with the shared navigation on the area
// and the task keys on the list, as the tasks screen sets them up; a text
// field outside the area.
class TaskListKeysTest : public ::testing::Test
{
protected:
    QWidget window;
    // Created without a parent; the window's layout in SetUp gives the area and the field to the
    // window, which then deletes them.
    QWidget *area = new QWidget;
    QListWidget *list = new QListWidget(area);
    QLineEdit *field = new QLineEdit;
    QList<KeybindingAction> received;
    TaskListKeys *keys = nullptr;

    void SetUp() override
    {
        auto *inner = new QVBoxLayout(area);
        inner->addWidget(list);
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(area);
        list->addItems({"Buy milk", "Call Anna", "Pick a host"});
        auto record = [this](const KeybindingAction &a) { received.append(a); };
        NavigationKeyHandler *navigation = NavigationKeyHandler::withKeybindings(area, KeybindingContext::taskList, record);
        // The navigation has to exist first, since it is passed in here.
        keys = new TaskListKeys(area, navigation, record);
        keys->watch(area);
        keys->watch(list);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        list->setFocus();
        // Focus arrives through the event loop, so it is waited for. A failed ASSERT in SetUp
        // keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 5000));
    }

    // The focus widget is looked up again for every key, so a key that moved the focus would send
    // the rest elsewhere.
    void send(const QList<TypedKey> &sequence)
    {
        for (const TypedKey &k : sequence)
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), k.key, k.text, k.modifiers);
    }
};

} // namespace

TEST_F(TaskListKeysTest, SequencesGiveTheScreensActions)
{
    struct Case {
        const char *name;
        QList<TypedKey> keys;
        QList<KeybindingAction> expected;
    };
    // A selectRange count is the size of the whole range, not of the step: two Shift+Down give 1
    // and then 2, and a Shift+Up after them gives 1 again.
    const TypedKey shiftDown{Qt::Key_Down, QString(), Qt::ShiftModifier};
    const TypedKey shiftUp{Qt::Key_Up, QString(), Qt::ShiftModifier};
    const QList<Case> cases{
        {"yy", typed("yy"), {act(K::yank, 1)}},
        {"3yy", typed("3yy"), {act(K::yank, 3)}},
        {"12dd", typed("12dd"), {act(K::delete_, 12)}},
        {"dd", typed("dd"), {act(K::delete_, 1)}},
        {"a lone y waits", typed("y"), {}},
        {"y then d is neither", typed("yd"), {}},
        {"y then j moves", typed("yj"), {KeybindingAction::moveDown(1)}},
        {"p", typed("p"), {act(K::paste, 0, false)}},
        {"P pastes before", typed("P"), {act(K::paste, 0, true)}},
        {"Ctrl+C", {{Qt::Key_C, QString(), Qt::ControlModifier}}, {act(K::yank, 1)}},
        {"Ctrl+V", {{Qt::Key_V, QString(), Qt::ControlModifier}}, {act(K::paste, 0, false)}},
        {"Shift+Down grows", {shiftDown, shiftDown}, {act(K::selectRange, 1), act(K::selectRange, 2)}},
        {"Shift+Down then Up", {shiftDown, shiftDown, shiftUp}, {act(K::selectRange, 1), act(K::selectRange, 2),
                                                                  act(K::selectRange, 1)}},
        {"2J then K", typed("2JK"), {act(K::selectRange, 2), act(K::selectRange, 1)}},
        {"x F A e i", typed("xFAei"),
         {act(K::complete), act(K::toggleFocus), act(K::archive), act(K::edit), act(K::edit)}},
        // The navigation's keys reach it although the list has the focus.
        {"3j", typed("3j"), {KeybindingAction::moveDown(3)}},
        {"gg", typed("gg"), {act(K::moveToTop)}},
        {"Down", {{Qt::Key_Down, QString()}}, {KeybindingAction::moveDown(1)}},
        {"Return", {{Qt::Key_Return, QStringLiteral("\r")}}, {act(K::select)}},
        {"Escape drops the count and clears", {typedChar('3'), {Qt::Key_Escape, QString()}, typedChar('j')},
         {act(K::clearSelection), KeybindingAction::moveDown(1)}},
    };
    for (const Case &c : cases) {
        // Also throws away what the closing Escape of the previous case sent.
        received.clear();
        keys->resetRange();
        send(c.keys);
        // Compares the whole list, so an extra action fails as well as a missing one; a lone "y"
        // must leave it empty.
        EXPECT_EQ(received, c.expected) << c.name;
        // Escape drops a half-typed operator or count before the next case.
        send({{Qt::Key_Escape, QString()}});
    }
}

TEST_F(TaskListKeysTest, ATextFieldAndWindowShortcutsKeepTheirKeys)
{
    // Typing in a field sends nothing.
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
    QTest::keyClicks(field, "yyp");
    EXPECT_EQ(field->text(), "yyp");
    EXPECT_TRUE(received.isEmpty());

    // A window's Ctrl+C shortcut does not take the key from the list.
    int copied = 0;
    auto *copy = new QShortcut(QKeySequence::Copy, &window);
    QObject::connect(copy, &QShortcut::activated, [&] { ++copied; });
    list->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->hasFocus(); }, 5000));
    // Qt first offers the key to the focus widget as a ShortcutOverride event, and fires the
    // shortcut only if that is not accepted. Here the key must arrive as a plain press and give
    // one yank.
    QTest::keyClick(list, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(received, (QList<KeybindingAction>{act(K::yank, 1)}));
    // Outside the list the shortcut is the window's again.
    auto *button = new QPushButton(QStringLiteral("Other"));
    // The button joins the window's layout and not the area, so it is outside both watched
    // widgets.
    window.layout()->addWidget(button);
    button->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->hasFocus(); }, 5000));
    QTest::keyClick(button, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(copied, 1);
    // Still only the yank from the list.
    EXPECT_EQ(received.size(), 1);
}
