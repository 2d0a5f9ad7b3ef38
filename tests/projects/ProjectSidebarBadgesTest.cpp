/*
 * Paints sidebar rows through the delegate without showing a window, and checks what was drawn.
 * The first test paints into an image and looks for each badge's colour inside the area the
 * delegate reports for it, then hovers the first badge. The second paints into a recorder that
 * keeps each text with its ink, and measures the contrast against the list's background in two
 * themes. Both first open the model's groups, since a closed group has no project rows.
 */
#include "base/DateText.h"
#include "capture/GTDHorizon.h"
#include "capture/HealthBadge.h"
#include "data/ProjectItem.h"
#include "kit/Contrast.h"
#include "kit/NamedColor.h"
#include "kit/ThemeManager.h"
#include "projects/ProjectSidebarDelegate.h"
#include "projects/ProjectSidebarModel.h"
#include "support/TextInkRecorder.h"

#include <QHelpEvent>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QToolTip>

#include <gtest/gtest.h>

namespace {

// One project's input values and the badges expected for them; helps and colours run in the same
// order, horizon before health.
struct Case {
    std::optional<qint64> horizon;
    std::optional<ProjectHealth> health;
    QStringList helps; // the badges shown, by their help texts
    QList<QColor> colours;
};

} // namespace

// A sidebar row shows the capture's horizon and health badges (compact,
// symbol and colour of the value, the help text on hover); no badge for a
// missing or unknown horizon, and none for a healthy project.
TEST(ProjectSidebarBadges, RowsShowTheHorizonAndHealthBadges)
{
    // Horizons 3, 4 and 5 give a badge here, while 0 and 2 give none. 4294967299 is 2^32 + 3, so a
    // value cut to 32 bits would become 3 and wrongly show the goals badge.
    const QList<Case> cases = {
        {4, ProjectHealth::stale, {"3-5 year vision", "Has NEXT but no recent activity"},
         {GTDHorizons::color(GTDHorizon::vision), HealthBadge::color(ProjectHealth::stale)}},
        {3, ProjectHealth::healthy, {"1-2 year goals"}, {GTDHorizons::color(GTDHorizon::goals)}},
        {5, ProjectHealth::blocked, {"Life purpose & principles", "All tasks are WAITING"},
         {GTDHorizons::color(GTDHorizon::purpose), HealthBadge::color(ProjectHealth::blocked)}},
        {0, ProjectHealth::stuck, {"Has tasks but no NEXT action"}, {HealthBadge::color(ProjectHealth::stuck)}},
        {2, std::nullopt, {}, {}},
        {4294967299LL, std::nullopt, {}, {}}, // not an int: no horizon, not H3
        {std::nullopt, ProjectHealth::empty, {"No tasks in project"}, {HealthBadge::color(ProjectHealth::empty)}},
    };
    for (const Case &c : cases) {
        ProjectItem project;
        project.id = project.taskId = QStringLiteral("p1");
        project.title = QStringLiteral("Kitchen");
        project.horizon = c.horizon;
        project.health = c.health;
        ProjectSidebarModel model;
        // The first rebuild, with no open groups, is there to learn the area keys; the second
        // passes them all back as the open groups, so that the project gets a row of its own.
        model.rebuild({project}, {}, {});
        const QStringList keys = model.areaKeys();
        model.rebuild({project}, {}, QSet<QString>(keys.cbegin(), keys.cend()));
        // Headers share the model with projects, so the project's row is searched for. It stays -1
        // if the group did not open, which the assertion below catches.
        int row = -1;
        for (int i = 0; i < model.rowCount(); ++i)
            if (!model.row(i).isHeader)
                row = i;
        ASSERT_GE(row, 0);

        QListView view;
        view.setModel(&model);
        view.resize(320, 300);
        ProjectSidebarDelegate delegate(&model, {});
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, 320, delegate.sizeHint(option, model.index(row)).height());
        QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage holds undefined pixels. Cleared to transparent, any opaque pixel found
        // later was painted by the delegate.
        image.fill(Qt::transparent);
        {
            // The inner block ends the painter before the image's pixels are read.
            QPainter painter(&image);
            delegate.paint(&painter, option, model.index(row));
        }
        QStringList helps;
        const QList<ProjectSidebarDelegate::BadgeArea> areas = delegate.badgeAreas(row);
        for (const auto &area : areas)
            helps << area.help;
        EXPECT_EQ(helps, c.helps) << c.horizon.value_or(-1);
        // The second bound keeps a wrong number of badges, already reported above, from reading
        // past the expected colours.
        for (int i = 0; i < areas.size() && i < c.colours.size(); ++i) {
            // The badge's symbol is drawn in the value's colour.
            bool found = false;
            // Cut to the image, so that pixelColor() is not asked for a point outside it.
            const QRect r = areas.at(i).rect.intersected(image.rect());
            for (int y = r.top(); y <= r.bottom() && !found; ++y)
                for (int x = r.left(); x <= r.right() && !found; ++x) {
                    const QColor pixel = image.pixelColor(x, y);
                    const QColor want = c.colours.at(i);
                    // Nearly opaque and within 5 of the wanted value in each channel: a wanted red
                    // of 100 accepts 95 to 105. One such pixel is enough.
                    found = pixel.alpha() > 200 && qAbs(pixel.red() - want.red()) < 6
                            && qAbs(pixel.green() - want.green()) < 6 && qAbs(pixel.blue() - want.blue()) < 6;
                }
            EXPECT_TRUE(found) << helps.value(i).toStdString();
        }
        // Hovering a badge shows its help text.
        if (!areas.isEmpty()) {
            // The position is the middle of the first badge, in the same coordinates as the
            // painted row; the second point is the global one.
            QHelpEvent event(QEvent::ToolTip, areas.first().rect.center(), QPoint(100, 100));
            EXPECT_TRUE(delegate.helpEvent(&event, &view, option, model.index(row)));
            EXPECT_EQ(QToolTip::text(), c.helps.first());
            QToolTip::hideText();
        }
    }
}

// A project row's coloured texts (its deadline, the green count of next
// actions and the faded rest of the counts) read at 4.5:1 on the list in
// both themes, the deadline in the pages' one short form of a date.
TEST(ProjectSidebarBadges, TheRowsTextsReadInBothThemes)
{
    ProjectItem project;
    project.id = project.taskId = QStringLiteral("p1");
    project.title = QStringLiteral("Kitchen");
    project.deadline = QDateTime::currentDateTime().addDays(40);
    project.nextCount = 2;
    project.taskCount = 5;
    ProjectSidebarModel model;
    model.rebuild({project}, {}, {});
    const QStringList keys = model.areaKeys();
    model.rebuild({project}, {}, QSet<QString>(keys.cbegin(), keys.cend()));
    int row = -1;
    for (int i = 0; i < model.rowCount(); ++i)
        if (!model.row(i).isHeader)
            row = i;
    ASSERT_GE(row, 0);
    for (const char *id : {"light", "tokyo-night"}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(ThemeManager::shared().setThemeById(QLatin1String(id)));
        QListView view;
        view.setModel(&model);
        view.resize(320, 300);
        ProjectSidebarDelegate delegate(&model, {});
        QStyleOptionViewItem option;
        // The texts are measured against this view's Base colour, so the row is painted for the
        // same view, built after the theme was set.
        option.widget = &view;
        option.rect = QRect(0, 0, 320, delegate.sizeHint(option, model.index(row)).height());
        TextInkRecorder recorder;
        {
            QPainter painter(&recorder);
            delegate.paint(&painter, option, model.index(row));
        }
        const QColor base = view.palette().color(QPalette::Base);
        QStringList texts;
        for (const TextInkRecorder::Text &text : recorder.texts()) {
            texts.append(text.text);
            EXPECT_GE(Contrast::ratio(text.ink, base), Contrast::bodyText)
                << text.text.toStdString() << " in " << text.ink.name(QColor::HexArgb).toStdString();
        }
        // The list is searched for a whole entry, so the date has to be drawn as a text of its
        // own, not inside a longer one.
        EXPECT_TRUE(texts.contains(DateText::shortDate(project.deadline->date()))) << texts.join(u'|').toStdString();
    }
    // The theme manager is shared by the whole process, so the default theme is put back for the
    // tests that follow.
    ThemeManager::shared().setThemeById(QString::fromLatin1(ThemeManager::defaultThemeId));
}
