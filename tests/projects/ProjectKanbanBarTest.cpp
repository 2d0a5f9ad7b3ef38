#include "projects/ProjectKanbanBoard.h"
#include "kit/KanbanColumn.h"
#include "platform/Defaults.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

// The board's column switches ("TODO (1)", "DONE (2)", ...) in the width of
// the project detail at the main window's default size and narrower: each
// keeps its whole text (the row wraps) and stays inside the board.
TEST(ProjectKanbanBar, ColumnSwitchesKeepTheirWholeTextInANarrowPane)
{
    TempHome home;
    Defaults::resetForTesting();
    for (const int width : {900, 430, 320}) {
        // Held as the project detail holds it: a page that fits its width
        // whatever its content asks for.
        QScrollArea page;
        page.setWidgetResizable(true);
        page.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        auto *content = new QWidget;
        content->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto *layout = new QVBoxLayout(content);
        layout->setSizeConstraint(QLayout::SetNoConstraint);
        auto *held = new ProjectKanbanBoard(QStringLiteral("p1"), QString(), {}, content);
        layout->addWidget(held);
        page.setWidget(content);
        page.resize(width, 700);
        page.show();
        QApplication::processEvents();
        ProjectKanbanBoard &board = *held;
        ASSERT_LE(board.width(), width);
        for (KanbanColumn column : KanbanColumns::allCases()) {
            QToolButton *toggle = board.columnToggle(column);
            ASSERT_TRUE(toggle);
            EXPECT_TRUE(toggle->isVisible());
            EXPECT_GE(toggle->width(), toggle->sizeHint().width())
                << width << " " << toggle->text().toStdString() << " is squeezed";
            const QRect inBoard(toggle->mapTo(&board, QPoint(0, 0)), toggle->size());
            EXPECT_LE(inBoard.right(), board.width()) << width << " " << toggle->text().toStdString();
        }
        EXPECT_GE(board.resetButton()->width(), board.resetButton()->sizeHint().width());
    }
    Defaults::resetForTesting();
}
