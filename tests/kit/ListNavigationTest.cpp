/*
 * Checks how key presses on a list become navigation actions, with counts such as 3j and pairs
 * such as gg. The fixture puts a list and a text field in one window and attaches a handler to the
 * list, whose callback only records the actions in received. Tests send keys to a widget, then
 * compare received and the handler's pending state with what they expect. Because nothing carries
 * the actions out, a row that moves was moved by the list itself. The last test calls the handler
 * directly, without key events.
 */
#include "kit/KeybindingAction.h"
#include "kit/NavigationKeyHandler.h"
#include "kit/NavigationState.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// GoogleTest finds this through the argument's namespace, so it stands beside KeybindingAction and
// outside the unnamed namespace. It makes failed comparisons print descriptions of the actions.
void PrintTo(const KeybindingAction &action, std::ostream *os)
{
    *os << action.description().toStdString();
}

namespace {

using K = KeybindingAction::Kind;

// One key of a sequence: a character, or a special key, with modifiers.
struct Key {
    Qt::Key key;
    // Zero stands for a key without text; type() then sends an empty string.
    char text = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Letters of either case map to the same key code, and upper case adds Shift: 'G' gives Key_G, the
// text "G" and Shift. Other characters use their own code, which Qt shares for printable ASCII, so
// '{' becomes Key_BraceLeft; Shift is not set for these.
Key ch(char c)
{
    Qt::Key key = Qt::Key_unknown;
    if (c >= 'a' && c <= 'z')
        key = Qt::Key(Qt::Key_A + (c - 'a'));
    else if (c >= 'A' && c <= 'Z')
        key = Qt::Key(Qt::Key_A + (c - 'A'));
    else if (c >= '0' && c <= '9')
        key = Qt::Key(Qt::Key_0 + (c - '0'));
    else
        key = Qt::Key(c);
    const Qt::KeyboardModifiers shift = (c >= 'A' && c <= 'Z') ? Qt::ShiftModifier : Qt::NoModifier;
    return {key, c, shift};
}

Key special(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    return {key, 0, modifiers};
}

class ListNavigationTest : public ::testing::Test
{
protected:
    QWidget window;
    // The layout in SetUp makes the window the parent of the list and the field, so both are
    // deleted with it.
    QListWidget *list = new QListWidget;
    QLineEdit *field = new QLineEdit;
    QList<KeybindingAction> received;
    NavigationKeyHandler *handler = nullptr;

    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(list);
        for (int i = 0; i < 30; ++i)
            list->addItem(QStringLiteral("Task %1").arg(i));
        handler = NavigationKeyHandler::withKeybindings(list, KeybindingContext::taskList,
                                                        [this](const KeybindingAction &a) { received.append(a); });
        window.resize(300, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // type() sends to whichever widget has the focus, so without this the keys could go to the
        // field.
        list->setFocus();
    }

    // Sends the keys to the focus widget; true for each key the list's
    // handler consumed is not observable here, so the effects are checked.
    void type(const QList<Key> &keys)
    {
        for (const Key &k : keys) {
            // Asked again for each key, so a key that moves the focus changes where the next one
            // goes.
            QWidget *target = QApplication::focusWidget();
            const QString text = k.text ? QString(QLatin1Char(k.text)) : QString();
            // Return and Space are built by special() and carry no text of their own. keyClick
            // derives the text for Return from the key code, and Space is given its blank below.
            if (k.key == Qt::Key_Return)
                QTest::keyClick(target, k.key, k.modifiers);
            else if (k.key == Qt::Key_Space)
                QTest::sendKeyEvent(QTest::Click, target, k.key, QStringLiteral(" "), k.modifiers);
            else
                QTest::sendKeyEvent(QTest::Click, target, k.key, text, k.modifiers);
        }
    }
};

TEST_F(ListNavigationTest, KeySequencesSendTheirActions)
{
    struct Case {
        const char *name;
        QList<Key> keys;
        QList<KeybindingAction> expected;
        // What must still be waiting once the keys are sent; empty when the sequence was finished
        // or dropped.
        QString pendingAfter;
    };
    // Digits build a count that the next j or k uses up: 1, 2, k moves up by 12. A 0 is a digit
    // only after another digit, so 1, 0, j moves down by 10 while a lone 0 goes to the top. A g
    // drops the count, so 5, g, j moves by 1. Arrows move by 1 and leave the count alone, so 5,
    // Down, j sends 1 and then 5. Keys with Ctrl or Alt send nothing and leave the count as it
    // was.
    const QList<Case> cases{
        {"3j", {ch('3'), ch('j')}, {KeybindingAction::moveDown(3)}, ""},
        {"12k", {ch('1'), ch('2'), ch('k')}, {KeybindingAction::moveUp(12)}, ""},
        {"10j", {ch('1'), ch('0'), ch('j')}, {KeybindingAction::moveDown(10)}, ""},
        {"gg", {ch('g'), ch('g')}, {KeybindingAction::plain(K::moveToTop)}, ""},
        {"5G drops the count", {ch('5'), ch('G')}, {KeybindingAction::plain(K::moveToBottom)}, ""},
        {"g then j", {ch('g'), ch('j')}, {KeybindingAction::moveDown(1)}, ""},
        {"5 g j", {ch('5'), ch('g'), ch('j')}, {KeybindingAction::moveDown(1)}, ""},
        {"a lone 0", {ch('0')}, {KeybindingAction::plain(K::moveToTop)}, ""},
        {"g 0", {ch('g'), ch('0')}, {KeybindingAction::plain(K::moveToTop)}, ""},
        {"pending g shows", {ch('g')}, {}, "g"},
        {"pending count shows", {ch('4'), ch('2')}, {}, "42"},
        {"5 then down arrow keeps the count",
         {ch('5'), special(Qt::Key_Down)},
         {KeybindingAction::moveDown(1)},
         "5"},
        {"5 down j", {ch('5'), special(Qt::Key_Down), ch('j')}, {KeybindingAction::moveDown(1), KeybindingAction::moveDown(5)}, ""},
        {"up arrow", {special(Qt::Key_Up)}, {KeybindingAction::moveUp(1)}, ""},
        {"sections", {ch('{'), ch('}')}, {KeybindingAction::moveToSection(false), KeybindingAction::moveToSection(true)}, ""},
        {"requests", {ch('/'), ch('?'), ch('r'), ch('R')},
         {KeybindingAction::plain(K::search), KeybindingAction::plain(K::help), KeybindingAction::plain(K::refresh),
          KeybindingAction::plain(K::refresh)},
         ""},
        {"Return and Space select", {special(Qt::Key_Return), special(Qt::Key_Space)},
         {KeybindingAction::plain(K::select), KeybindingAction::plain(K::select)}, ""},
        {"Return keeps a count", {ch('7'), special(Qt::Key_Return)}, {KeybindingAction::plain(K::select)}, "7"},
        {"Escape clears", {ch('7'), special(Qt::Key_Escape)}, {}, ""},
        {"x drops the count", {ch('5'), ch('x'), ch('j')}, {KeybindingAction::moveDown(1)}, ""},
        {"Ctrl+J passes", {special(Qt::Key_J, Qt::ControlModifier)}, {}, ""},
        {"Alt+J passes", {special(Qt::Key_J, Qt::AltModifier)}, {}, ""},
        {"Ctrl+Return passes", {special(Qt::Key_Return, Qt::ControlModifier)}, {}, ""},
        {"Ctrl+3 leaves the count", {ch('3'), special(Qt::Key_3, Qt::ControlModifier), ch('j')}, {KeybindingAction::moveDown(3)}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Some cases end with keys pending. Without the reset, the 5 left by one case and the 5
        // that starts the next would make 55.
        handler->state().reset();
        received.clear();
        type(c.keys);
        EXPECT_EQ(received, c.expected);
        EXPECT_EQ(handler->state().pendingKeys(), c.pendingAfter);
    }
}

TEST_F(ListNavigationTest, ATextFieldGetsEveryKey)
{
    field->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }, 5000));
    QTest::keyClicks(field, "3jgG0");
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_TRUE(received.isEmpty());
    // The full text shows that no key was taken on its way to the field.
    EXPECT_EQ(field->text(), "3jgG0");
    EXPECT_TRUE(handler->state().pendingKeys().isEmpty());
}

TEST_F(ListNavigationTest, UnusedKeysReachTheList)
{
    // "x" is not the navigation's: the list's own type-ahead gets it.
    list->clear();
    list->addItems({"alpha", "xray", "yankee"});
    // Type-ahead searches from the current row, so starting at "alpha" makes the jump to "xray" in
    // row 1 visible.
    list->setCurrentRow(0);
    QTest::sendKeyEvent(QTest::Click, list, Qt::Key_X, QStringLiteral("x"), Qt::NoModifier);
    EXPECT_TRUE(received.isEmpty());
    EXPECT_EQ(list->currentRow(), 1);
    // The arrow keys are the navigation's: the list itself does not move.
    QTest::keyClick(list, Qt::Key_Down);
    EXPECT_EQ(list->currentRow(), 1);
    EXPECT_EQ(received, (QList<KeybindingAction>{KeybindingAction::moveDown(1)}));
}

TEST_F(ListNavigationTest, APendingSequenceLapsesAfterOneSecond)
{
    QLabel *indicator = list->findChild<QLabel *>("pendingKeysIndicator");
    ASSERT_NE(indicator, nullptr);
    type({ch('g')});
    EXPECT_TRUE(indicator->isVisible());
    EXPECT_EQ(indicator->text(), "g");
    // qWaitFor runs the event loop, which lets the lapse happen, and returns soon after the
    // condition holds. The long limit only matters on a slow machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return handler->state().pendingKeys().isEmpty(); }, 10000));
    EXPECT_FALSE(indicator->isVisible());
    type({ch('g')});
    // This g must lapse too: if it were kept, the next one would complete gg and a move to the top
    // would be received.
    ASSERT_TRUE(QTest::qWaitFor([&] { return handler->state().pendingKeys().isEmpty(); }, 10000));
    type({ch('g')}); // a lapsed g does not pair with the next one
    EXPECT_TRUE(received.isEmpty());

    // The last g is still pending and must not mix with the count tested next.
    handler->state().reset();
    type({ch('4')});
    // Once the count has lapsed it is unset, not zero, and the j that follows moves by 1 instead
    // of 4.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !handler->state().count().has_value(); }, 10000));
    type({ch('j')});
    EXPECT_EQ(received, (QList<KeybindingAction>{KeybindingAction::moveDown(1)}));
}

TEST_F(ListNavigationTest, ACountThatWouldOverflowIgnoresTheDigit)
{
    // Iterating a QByteArray stops before the terminating zero, which a bare string literal would
    // pass on as a key. The 19 digits spell the largest qint64.
    for (char digit : QByteArray("9223372036854775807"))
        type({ch(digit)});
    EXPECT_EQ(handler->state().count(), std::numeric_limits<qint64>::max());
    // A twentieth digit would need ten times the largest value. It is ignored, and the count is
    // neither wrapped nor cleared, so the j below still uses it.
    type({ch('9')});
    EXPECT_EQ(handler->state().count(), std::numeric_limits<qint64>::max());
    type({ch('j')});
    EXPECT_EQ(received, (QList<KeybindingAction>{KeybindingAction::moveDown(std::numeric_limits<qint64>::max())}));
}

TEST_F(ListNavigationTest, KeysOfAnotherWindowDoNotReachTheList)
{
    QWidget other;
    auto *otherList = new QListWidget(&other);
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&other));
    otherList->setFocus();
    // The keys go straight to the other list, which has no handler; a handler that listened to the
    // whole application would record them.
    QTest::sendKeyEvent(QTest::Click, otherList, Qt::Key_J, QStringLiteral("j"), Qt::NoModifier);
    QTest::keyClick(otherList, Qt::Key_Return);
    EXPECT_TRUE(received.isEmpty());
}

TEST(NavigationKeyHandlerMap, ProcessKeyAnswersWhetherTheKeyWasConsumed)
{
    QWidget list;
    QList<NavigationAction> actions;
    int menus = 0;
    NavigationKeyHandler handler(&list, KeybindingContext::inbox,
                                 [&](const NavigationAction &a) { actions.append(a); }, [&] { ++menus; });
    EXPECT_TRUE(handler.processKey("?", Qt::Key_Question));
    EXPECT_TRUE(handler.processKey("{", Qt::Key_BraceLeft));
    EXPECT_TRUE(handler.processKey(" ", Qt::Key_Space));
    EXPECT_FALSE(handler.processKey("x", Qt::Key_X));
    EXPECT_FALSE(handler.processKey("q", Qt::Key_Q));
    // Three keys were consumed, and they add up to one menu request and two actions. The refused x
    // and q therefore called neither callback.
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(actions.size(), 2);
    EXPECT_EQ(handler.context(), KeybindingContext::inbox);
}

} // namespace
