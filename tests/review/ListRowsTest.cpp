/*
 * Exercises the row delegates of the review lists without the application around them: items are
 * built by hand and handed over through small source functions in place of a real model. The early
 * tests call the helpers for colours, symbols, counts and menus directly; the last one puts the
 * four kinds of row in real lists, saves a picture for two themes and reads texts and colours back
 * from it. The editor opener and the project dialog factory are set on their classes, not on an
 * object, so the tests that set them also clear them.
 */
#include "data/GTDOps.h"
#include "kit/BuildProjectPresenter.h"
#include "base/L.h"
#include "capture/GTDHorizon.h"
#include "kit/Contrast.h"
#include "kit/GTDStateStyle.h"
#include "kit/ListRowPaint.h"
#include "kit/NamedColor.h"
#include "kit/TaskContextMenu.h"
#include "kit/TaskMenuData.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "review/GTDTaskListRowDelegate.h"
#include "review/OverdueTaskRowDelegate.h"
#include "review/ProjectListRowDelegate.h"
#include "review/ReviewPaint.h"
#include "review/StateBadge.h"
#include "review/WaitingTaskRowDelegate.h"
#include "support/SavedPicture.h"

#include <QDialog>
#include <QImage>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QDir>
#include <QSet>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace ListRowsTestFile {

// Separators become "-", so comparing two menus also compares how their entries are grouped.
QStringList entries(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// The shared starting task. It has no deadline, area or focus; tests that need these set them on
// their own copy.
TaskItem task(const QString &state)
{
    TaskItem t;
    t.id = t.taskId = QStringLiteral("t1");
    t.title = QStringLiteral("Send the lease");
    t.state = state;
    t.project = QStringLiteral("Move house");
    t.file = QStringLiteral("/gtd/Home.org");
    t.line = 4;
    return t;
}

// Coloured text of the review pages (the agenda's section titles, the
// captions in the state's colour) reads on the surface it is drawn on in both
// themes: a palette colour too light for it is darkened (or lightened on a
// dark surface) to 4.5:1, or 3:1 for large text.
TEST(ListRows, ColouredTextReadsOnItsSurface)
{
    // Its colour and font must be set before the grab, since painting reads them then.
    class Surface : public QWidget
    {
    public:
        QColor color;
        QFont font;
        void paintEvent(QPaintEvent *) override
        {
            QPainter p(this);
            ReviewPaint::text(p, font, color, QStringLiteral("NEXT ACTIONS"), 4, rect(), width() - 8);
        }
    };
    // Bold text counts as large from 14 points, so 11 points bold must still meet the body ratio,
    // while 20 points may use the lower one.
    QFont small;
    small.setPointSizeF(11);
    small.setBold(true);
    QFont large;
    large.setPointSizeF(20);
    for (const QColor &background : {QColor(Qt::white), QColor(0x1a, 0x1b, 0x26)}) {
        for (const QColor &color : {NamedColor::yellow(), NamedColor::orange(), NamedColor::green(), NamedColor::purple()}) {
            for (const auto &[font, minimum] : {std::pair{small, Contrast::bodyText}, std::pair{large, Contrast::largeText}}) {
                SCOPED_TRACE((background.name() + QLatin1Char(' ') + color.name()).toStdString() + " "
                             + std::to_string(font.pointSizeF()));
                Surface surface;
                // The text call is given no background colour, so the surface carries it in its
                // palette and fills itself with it. The measured pixels then lie on exactly the
                // colour that the ratio is computed against.
                QPalette palette = surface.palette();
                palette.setColor(QPalette::Window, background);
                surface.setPalette(palette);
                surface.setAutoFillBackground(true);
                surface.color = color;
                surface.font = font;
                surface.resize(300, 40);
                // Grabbing renders the widget without showing it.
                const QImage image = surface.grab().toImage();
                // The pixel furthest from the background is the text's own colour.
                QColor ink = background;
                // Smoothed glyph edges are blends with less contrast than the solid strokes, hence
                // the search for the maximum. If nothing were drawn, ink would stay the background
                // with a ratio of 1 and the check would fail.
                for (int y = 0; y < image.height(); ++y)
                    for (int x = 0; x < image.width(); ++x)
                        if (Contrast::ratio(image.pixelColor(x, y), background) > Contrast::ratio(ink, background))
                            ink = image.pixelColor(x, y);
                // The small allowance covers rounding to 8-bit colour channels: 4.5 is accepted
                // from 4.45 and 3 from 2.95.
                EXPECT_GE(Contrast::ratio(ink, background), minimum - 0.05) << ink.name().toStdString();
            }
        }
    }
}

TEST(ListRows, StateSymbolsAndColours)
{
    struct Case {
        const char *state;
        const char *icon;
        QColor color;
    };
    const Case cases[] = {
        {"NEXT", "bolt.fill", NamedColor::yellow()},     {"TODO", "circle", NamedColor::blue()},
        {"WAITING", "clock.fill", NamedColor::orange()}, {"SOMEDAY", "cloud.fill", NamedColor::secondary()},
        {"DONE", "checkmark.circle.fill", NamedColor::green()}, {"next", "circle", NamedColor::secondary()},
        {"CALL", "circle", NamedColor::secondary()},     {"", "circle", NamedColor::secondary()},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(GTDTaskListRowDelegate::stateIcon(c.state), QLatin1String(c.icon)) << c.state;
        EXPECT_EQ(GTDTaskListRowDelegate::stateColor(c.state), c.color) << c.state;
        // The badge must agree with the row's colour, or one state would show two colours in the
        // same list.
        EXPECT_EQ(StateBadge::color(c.state), c.color) << c.state;
    }
}

TEST(ListRows, DaysOverdue)
{
    // A fixed noon keeps the results independent of the day the test runs.
    const QDateTime now(QDate(2026, 3, 10), QTime(12, 0));
    TaskItem t = task("NEXT");
    EXPECT_EQ(OverdueTaskRowDelegate::daysOverdue(t, now), 0); // no deadline
    // Thirty hours before noon is 06:00 on 9 March: one day overdue, with the remaining six hours
    // not rounded up.
    t.deadline = now.addSecs(-30 * 3600);
    EXPECT_EQ(OverdueTaskRowDelegate::daysOverdue(t, now), 1);
    t.deadline = now.addDays(-12);
    EXPECT_EQ(OverdueTaskRowDelegate::daysOverdue(t, now), 12);
    // An hour late on the same day is still 0 days.
    t.deadline = now.addSecs(-3600);
    EXPECT_EQ(OverdueTaskRowDelegate::daysOverdue(t, now), 0);
    t.deadline = now.addDays(3);
    // A future deadline must not give a positive number; its exact value is left open.
    EXPECT_LE(OverdueTaskRowDelegate::daysOverdue(t, now), 0);
    EXPECT_EQ(OverdueTaskRowDelegate::overdueText(1), QStringLiteral("1 days overdue"));
}

TEST(ListRows, ProjectRowSymbolsCountsAndDoubleClick)
{
    ProjectListItem stuck;
    stuck.id = QStringLiteral("p1");
    stuck.todoCount = 3;
    EXPECT_TRUE(ProjectListRowDelegate::isStuck(stuck));
    EXPECT_EQ(ProjectListRowDelegate::symbol(stuck), QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(ProjectListRowDelegate::symbolColor(stuck), NamedColor::red());
    using Label = ProjectListRowDelegate::CountLabel;
    EXPECT_EQ(ProjectListRowDelegate::countLabels(stuck), (QList<Label>{{"circle", NamedColor::blue(), 3}}));

    // The copy keeps the id p1, which the equality checks below rely on although the counts
    // differ.
    ProjectListItem going = stuck;
    going.nextCount = 2;
    going.todoCount = 0;
    going.waitingCount = 1;
    // Two NEXT tasks end the stuck state, which changes both the symbol and its colour.
    EXPECT_FALSE(ProjectListRowDelegate::isStuck(going));
    EXPECT_EQ(ProjectListRowDelegate::symbol(going), QStringLiteral("folder.fill"));
    EXPECT_EQ(ProjectListRowDelegate::symbolColor(going), NamedColor::purple());
    EXPECT_EQ(ProjectListRowDelegate::countLabels(going),
              (QList<Label>{{"bolt.fill", NamedColor::yellow(), 2}, {"clock", NamedColor::orange(), 1}}));
    // Items are the same item by id.
    EXPECT_EQ(stuck, going);
    // The set keeps one of them only if the hash follows the id as well; a hash over other fields
    // could put equal items in different buckets.
    EXPECT_EQ(QSet<ProjectListItem>({stuck, going}).size(), 1);

    // A double click opens the file at the heading's line, the path whole;
    // without a file nothing happens.
    QStringList opened;
    // The opener writes to a local list by reference, so it has to be cleared before this test
    // returns.
    GTDOps::setEditorOpener([&](const QString &file, qint64 line) { opened << file + ":" + QString::number(line); });
    QListWidget list;
    new QListWidgetItem(QStringLiteral("row"), &list);
    ProjectListItem project = going;
    project.file = QStringLiteral("/home/ann/GTD/My Projects/Move house.org");
    project.line = 7;
    // The project is captured by reference and copied at each call, so later changes to its file
    // and horizon reach the same delegate.
    ProjectListRowDelegate delegate([&](const QModelIndex &) { return std::optional(project); });
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 300, 50);
    // The position (10, 10) lies inside the option's 300 by 50 rectangle. The event goes straight
    // to the delegate, so no view has to be shown.
    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(10, 10), QPointF(10, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    EXPECT_TRUE(delegate.editorEvent(&click, list.model(), option, list.model()->index(0, 0)));
    EXPECT_EQ(opened, QStringList{"/home/ann/GTD/My Projects/Move house.org:7"});
    project.file.clear();
    delegate.editorEvent(&click, list.model(), option, list.model()->index(0, 0));
    // The count is still 1, from the first double click.
    EXPECT_EQ(opened.size(), 1);
    GTDOps::setEditorOpener({});

    // The row draws (its badge widgets included) without a view.
    project.horizon = 4;
    QImage image(300, 60, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Declared after the image, the painter is destroyed first, as Qt requires of a painter and
    // its device.
    QPainter painter(&image);
    delegate.paint(&painter, option, list.model()->index(0, 0));
}

TEST(ListRows, TaskRowsOfferTheSharedMenuAndOnlyTheWaitingRowBuildsAProject)
{
    BuildProjectPresenter::setFactory([](const TaskMenuData &, std::function<void()>, QWidget *parent) {
        return new QDialog(parent);
    });
    QWidget owner;
    int refreshed = 0;
    // The index is ignored and the same task returned, so the delegates need no model.
    const auto source = [](const QModelIndex &) { return std::optional(task("WAITING")); };
    GTDTaskListRowDelegate general(source, [&] { ++refreshed; });
    WaitingTaskRowDelegate waiting(source, [&] { ++refreshed; });
    OverdueTaskRowDelegate overdue(source, [&] { ++refreshed; });
    // The same task goes to the three delegates, so a difference between the menus can come only
    // from the kind of row.
    const QStringList generalEntries = entries(general.menuFor(task("WAITING"), &owner));
    const QStringList waitingEntries = entries(waiting.menuFor(task("WAITING"), &owner));
    const QStringList overdueEntries = entries(overdue.menuFor(task("WAITING"), &owner));
    EXPECT_EQ(generalEntries, overdueEntries);
    EXPECT_FALSE(generalEntries.contains("Build Project from Task"));
    EXPECT_TRUE(waitingEntries.contains("Build Project from Task"));
    // Taking out the one entry must leave exactly the general menu, separators included. This also
    // shows that the extra entry brings no separator of its own.
    QStringList withoutBuild = waitingEntries;
    withoutBuild.removeAll("Build Project from Task");
    EXPECT_EQ(withoutBuild, generalEntries);
    // No complete toggle, scheduler or moves: the rows give no callbacks or lists for them.
    for (const char *absent : {"Mark Complete", "Mark Incomplete", "Schedule...", "Move to Project", "Move to Area"})
        EXPECT_FALSE(generalEntries.contains(QLatin1String(absent))) << absent << " in " << generalEntries.join('|').toStdString();
    EXPECT_TRUE(generalEntries.contains("Change State"));
    EXPECT_TRUE(generalEntries.contains("Archive"));
    // Without this the factory would stay in place for tests that run later in the same process.
    BuildProjectPresenter::setFactory({});
}

// The task rows are a title line over a caption line: the waiting and overdue
// rows with 8 pixels around the lines, the general row with 12; as wide as
// the view. The menu of a row carries the task's id, place and focus.
TEST(ListRows, TaskRowsShareTheirHeightAndMenuData)
{
    const auto source = [](const QModelIndex &) { return std::optional(task("NEXT")); };
    GTDTaskListRowDelegate general(source, {});
    WaitingTaskRowDelegate waiting(source, {});
    OverdueTaskRowDelegate overdue(source, {});
    QStyleOptionViewItem option;
    // The width of 333 must come back in the hint, while the height of 10 must have no effect on
    // it.
    option.rect = QRect(0, 0, 333, 10);
    // Heights are taken from the fonts because they vary between systems; 4 is the gap between the
    // lines. With line heights of 17 and 14, for example, lines is 35, the waiting and overdue
    // rows are 43 high and the general row 47.
    const int lines = QFontMetrics(TextStyle::body()).height() + 4 + QFontMetrics(TextStyle::caption()).height();
    EXPECT_EQ(waiting.sizeHint(option, {}), QSize(333, 8 + lines));
    EXPECT_EQ(overdue.sizeHint(option, {}), QSize(333, 8 + lines));
    EXPECT_EQ(general.sizeHint(option, {}), QSize(333, 12 + lines));

    // These fields are empty or off in the shared task, so setting them shows that they are really
    // carried over.
    TaskItem t = task("WAITING");
    t.areaId = QStringLiteral("a1");
    t.projectId = QStringLiteral("p1");
    t.isFocus = true;
    const TaskMenuData data = TaskMenuData::forTask(t);
    EXPECT_EQ(data.id, t.id);
    EXPECT_EQ(data.title, t.title);
    EXPECT_EQ(data.state, t.state);
    EXPECT_EQ(data.areaId, t.areaId);
    EXPECT_EQ(data.projectId, t.projectId);
    EXPECT_EQ(data.file, t.file);
    EXPECT_EQ(data.line, t.line);
    EXPECT_TRUE(data.isFocus);
    // A task does not know the possible targets of a move, so both lists start empty.
    EXPECT_TRUE(data.availableProjects.isEmpty());
    EXPECT_TRUE(data.availableAreas.isEmpty());
}

// The four rows in both themes, for people to look at.
TEST(ListRows, ScreenshotsInBothThemes)
{
    TaskItem next = task("NEXT");
    next.isFocus = true;
    next.area = QStringLiteral("Home");
    TaskItem waiting = task("WAITING");
    // Deadlines are relative to the current time because the rows are painted against the real
    // clock. The late task's three days are expected again below as its overdue text.
    waiting.deadline = QDateTime::currentDateTime().addDays(-2);
    TaskItem late = task("TODO");
    late.deadline = QDateTime::currentDateTime().addDays(-3);
    ProjectListItem project;
    project.id = QStringLiteral("p1");
    project.title = QStringLiteral("Move house");
    project.area = QStringLiteral("Home");
    project.nextCount = 2;
    project.waitingCount = 1;
    project.horizon = 4;
    ProjectListItem stuck = project;
    stuck.title = QStringLiteral("Garden shed");
    stuck.nextCount = 0;
    stuck.todoCount = 3;
    stuck.horizon = 3;

    const QString dir = QStringLiteral(TARSEL_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    ThemeManager themes;
    for (const char *id : {"tokyo-night", "light"}) {
        themes.setTheme(themes.theme(QLatin1String(id)));
        auto *content = new QWidget;
        auto *layout = new QVBoxLayout(content);
        // Adds a list with the given number of empty items, which supply nothing but row numbers;
        // the contents come from the delegate's source. A view does not take ownership of its
        // delegate, so the list is made its parent and deletes it.
        const auto addList = [&](QAbstractItemDelegate *delegate, int rows) {
            auto *list = new QListWidget(content);
            for (int i = 0; i < rows; ++i)
                new QListWidgetItem(list);
            delegate->setParent(list);
            list->setItemDelegate(delegate);
            list->setFrameShape(QFrame::NoFrame);
            layout->addWidget(list);
        };
        // Row 0 shows the healthy project and row 1 the stuck one.
        addList(new ProjectListRowDelegate([&](const QModelIndex &i) { return std::optional(i.row() ? stuck : project); }), 2);
        addList(new GTDTaskListRowDelegate([&](const QModelIndex &) { return std::optional(next); }, {}), 1);
        addList(new WaitingTaskRowDelegate([&](const QModelIndex &) { return std::optional(waiting); }, {}), 1);
        addList(new OverdueTaskRowDelegate([&](const QModelIndex &) { return std::optional(late); }, {}), 1);
        ThemeAwareView page(content, &themes);
        page.resize(460, 520);
        page.show();
        // Lets the pending layout and paint events run before the picture is taken.
        QCoreApplication::processEvents();
        // The theme's id is part of the file name, so the second picture does not overwrite the
        // first.
        const SavedPicture shot(&page, dir, QStringLiteral("list-rows-") + QLatin1String(id));
        EXPECT_TRUE(shot.saved()) << shot.path().toStdString();
        const Theme &theme = ThemeAwareView::themeFor(content);
        ASSERT_EQ(theme.id(), QLatin1String(id));
        // Children come back in the order they were created, so lists[i] belongs to expected[i]
        // below. The size is asserted first because the loop indexes up to 3.
        const QList<QListWidget *> lists = content->findChildren<QListWidget *>();
        ASSERT_EQ(lists.size(), 4);
        // Each row reads its title in the theme's text colour, with its
        // badges: the projects' horizons and the stuck one's mark, the
        // tasks' states, the late task's days overdue.
        const QStringList expected[4] = {
            {GTDHorizons::shortLabel(GTDHorizon::vision), project.title, GTDHorizons::shortLabel(GTDHorizon::goals),
             stuck.title, L::Lists::stuck()},
            {GTDStateStyle::localizedStateName(QStringLiteral("NEXT")), next.title},
            {waiting.title},
            {GTDStateStyle::localizedStateName(QStringLiteral("TODO")), late.title, OverdueTaskRowDelegate::overdueText(3)}};
        for (int i = 0; i < 4; ++i) {
            const QStringList drawn = shot.textsOn(lists[i]->viewport());
            for (const QString &text : expected[i])
                EXPECT_TRUE(drawn.contains(text)) << text.toStdString() << " not in " << drawn.join(" | ").toStdString();
            // The three task lists show the same title, since their tasks come from the same
            // helper, so next.title serves for each of them.
            const QString title = expected[i].contains(project.title) ? project.title : next.title;
            // The search is limited to this list's area because that title occurs in three lists
            // of the picture.
            const QColor ink = shot.inkOf(title, shot.rectOf(lists[i]->viewport()));
            EXPECT_EQ(ink, theme.text()) << title.toStdString() << " " << ink.name().toStdString();
        }
        // Under the last row, the list is the theme's list colour.
        QListWidget *last = lists.last();
        // The row must end more than 8 pixels above the bottom, so that the sample taken 4 pixels
        // from the bottom falls on empty list.
        ASSERT_LT(last->visualItemRect(last->item(0)).bottom() + 8, last->viewport()->height());
        const QColor empty = shot.colorAt(last->viewport(), QPoint(4, last->viewport()->height() - 4));
        // An invalid list colour means the list has none of its own, and the theme's background is
        // expected instead.
        const QColor base = ListRowPaint::listBase(last->viewport());
        EXPECT_TRUE(SavedPicture::near(empty, base.isValid() ? base : theme.background())) << empty.name().toStdString();
        // Checks the brightness apart from the exact colour: light in the light theme and dark in
        // the other.
        EXPECT_EQ(empty.lightnessF() > 0.5, theme.colorScheme() == Theme::ColorScheme::Light) << empty.name().toStdString();
    }
}

} // namespace ListRowsTestFile
