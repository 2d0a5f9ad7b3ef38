#include "review/ListKeyboardHandler.h"

#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

// While it monitors, Return and Tab run their actions and are used up (also
// without an action); other keys reach the focused field; stopping or a
// second start leaves one monitor or none.
TEST(ListKeyboardHandler, ReturnAndTabRunTheirActionsAndAreUsedUp)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *first = new QLineEdit(&window);
    auto *second = new QLineEdit(&window);
    layout->addWidget(first);
    layout->addWidget(second);
    window.show();
    first->setFocus();
    QApplication::setActiveWindow(&window);

    int enters = 0;
    int tabs = 0;
    int returnsSeen = 0;
    QObject::connect(first, &QLineEdit::returnPressed, [&] { ++returnsSeen; });
    ListKeyboardHandler handler;
    handler.onEnter = [&] { ++enters; };
    handler.onTab = [&] { ++tabs; };

    // Not monitoring: the keys go their usual way.
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(returnsSeen, 1);
    EXPECT_EQ(enters, 0);

    handler.startMonitoring();
    handler.startMonitoring(); // a second start replaces the first: one call per key
    QTest::keyClick(first, Qt::Key_Return);
    QTest::keyClick(first, Qt::Key_Enter);
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(tabs, 1);
    EXPECT_EQ(returnsSeen, 1); // used up
    EXPECT_EQ(QApplication::focusWidget(), first); // Tab did not move the focus
    QTest::keyClicks(first, "ab");
    EXPECT_EQ(first->text(), QStringLiteral("ab"));

    // Without actions the keys are still used up.
    handler.onEnter = nullptr;
    handler.onTab = nullptr;
    QTest::keyClick(first, Qt::Key_Return);
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_EQ(returnsSeen, 1);
    EXPECT_EQ(QApplication::focusWidget(), first);

    handler.stopMonitoring();
    EXPECT_FALSE(handler.isMonitoring());
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(returnsSeen, 2);

    // The monitor ends with the handler.
    {
        ListKeyboardHandler scoped;
        scoped.onEnter = [&] { ++enters; };
        scoped.startMonitoring();
        QTest::keyClick(first, Qt::Key_Return);
    }
    EXPECT_EQ(enters, 3);
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(enters, 3);
    EXPECT_EQ(returnsSeen, 3);
}
