/*
 * Paints the chosen row of each list off screen with the list's own delegate and checks that its
 * background is the selection fill blended over the theme's background. cases() supplies the
 * builders, and the test runs them all under each of two themes, building each list only after the
 * theme is set. The delegate draws straight onto an image, so no window is shown, and dominant()
 * reads the background back as the commonest colour. The theme manager is shared, so the former
 * theme is put back at the end.
 */
#include "areas/AreaListModel.h"
#include "areas/AreaSelectorDelegate.h"
#include "clarify/InboxTaskRowDelegate.h"
#include "clarify/InboxTasksModel.h"
#include "data/AreaInfo.h"
#include "data/TaskItem.h"
#include "kit/Theme.h"
#include "kit/SelectionFill.h"
#include "kit/ThemeManager.h"
#include "review/ArchiveRowDelegate.h"
#include "review/ArchiveRowsModel.h"
#include "review/ArchivedItem.h"
#include "review/GTDListType.h"
#include "review/ListTypeRowDelegate.h"
#include "review/ListsSidebarModel.h"

#include <QHash>
#include <QImage>
#include <QListView>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace SelectionLookTest {

// What one page's list shows for its chosen row: the list with its model
// and delegate, the chosen row made the choice.
struct ChosenRow
{
    // The unique_ptr makes the struct move-only: a builder returns it by value, and the list lives
    // until the caller's ChosenRow goes out of scope.
    std::unique_ptr<QListView> list;
    int row = 0;
};

// A name for the failure trace and a builder. The builder runs inside the theme loop, so the list,
// model and delegate are constructed under the theme being checked.
struct ListCase
{
    std::string name;
    std::function<ChosenRow()> build;
};

// The colour most pixels of `image` have.
QRgb dominant(const QImage &image)
{
    QHash<QRgb, int> counts;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ++counts[image.pixel(x, y)];
    }
    QRgb best = 0;
    // Starts below any count, so the first colour is taken whatever its count; an empty image
    // leaves 0. With 9000 pixels of fill and 400 of text the fill wins, and between equal counts
    // the hash order decides.
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            best = it.key();
        }
    }
    return best;
}

// `fill` laid over the opaque `background`.
QColor over(const QColor &fill, const QColor &background)
{
    // Blends each channel by the fill's alpha: at alpha 0.25, 1.0 over 0.2 gives 1.0 * 0.25 + 0.2
    // * 0.75 = 0.4. The result is opaque.
    const double a = fill.alphaF();
    return QColor::fromRgbF(float(fill.redF() * a + background.redF() * (1 - a)),
                            float(fill.greenF() * a + background.greenF() * (1 - a)),
                            float(fill.blueF() * a + background.blueF() * (1 - a)));
}

ChosenRow listsSidebar(GTDListType type)
{
    ChosenRow chosen;
    chosen.list = std::make_unique<QListView>();
    // setModel() and setItemDelegate() take no ownership, so the model and the delegate are each
    // given the list when constructed.
    auto *model = new ListsSidebarModel(chosen.list.get());
    model->setCounts([](GTDListType) { return ListsViewModel::Figure{qint64(3)}; });
    model->setSelected(type);
    chosen.list->setModel(model);
    chosen.list->setItemDelegate(new ListTypeRowDelegate(chosen.list.get()));
    // Asked of the model rather than assumed, so the row painted is the selected one wherever the
    // type stands.
    chosen.row = model->rowOf(type);
    return chosen;
}

std::vector<ListCase> cases()
{
    std::vector<ListCase> all;
    // `type` is captured by value, since the builder runs after this loop has ended.
    for (GTDListType type : GTDLists::all())
        all.push_back({"lists sidebar, " + GTDLists::title(type).toStdString(), [type] { return listsSidebar(type); }});
    all.push_back({"areas list", [] {
                       ChosenRow chosen;
                       chosen.list = std::make_unique<QListView>();
                       auto *model = new AreaListModel(chosen.list.get());
                       AreaInfo work;
                       work.id = QStringLiteral("work");
                       work.name = QStringLiteral("Work");
                       model->setAreas({work});
                       // Has to equal the area's id; the row itself stays at its default 0.
                       model->setSelectedId(work.id);
                       chosen.list->setModel(model);
                       chosen.list->setItemDelegate(new AreaSelectorDelegate(chosen.list.get()));
                       return chosen;
                   }});
    all.push_back({"archive", [] {
                       ChosenRow chosen;
                       chosen.list = std::make_unique<QListView>();
                       auto *model = new ArchiveRowsModel(chosen.list.get());
                       ArchivedItem item;
                       item.id = QStringLiteral("a1");
                       item.title = QStringLiteral("Clean the garage");
                       item.state = QStringLiteral("DONE");
                       model->setItems({item});
                       model->setSelectedId(item.id);
                       chosen.list->setModel(model);
                       chosen.list->setItemDelegate(new ArchiveRowDelegate(chosen.list.get()));
                       return chosen;
                   }});
    all.push_back({"inbox", [] {
                       ChosenRow chosen;
                       chosen.list = std::make_unique<QListView>();
                       auto *model = new InboxTasksModel(chosen.list.get());
                       TaskItem task;
                       task.id = QStringLiteral("t1");
                       task.title = QStringLiteral("Buy milk");
                       model->setTasks({task});
                       // Marked by row number, not by id, so it has to agree with the default row
                       // 0 of ChosenRow.
                       model->setMarkedRow(0);
                       chosen.list->setModel(model);
                       chosen.list->setItemDelegate(new InboxTaskRowDelegate(chosen.list.get()));
                       return chosen;
                   }});
    return all;
}

} // namespace SelectionLookTest

using namespace SelectionLookTest;

// The chosen row of every page's list is filled with the theme's one
// selection colour, in both themes, whatever the list's own colours.
TEST(SelectionLook, EveryListFillsItsChosenRowWithTheOneAccent)
{
    ThemeManager &themes = ThemeManager::shared();
    const QString before = themes.currentTheme()->id();
    for (const char *id : {"tokyo-night", "light"}) {
        ASSERT_TRUE(themes.setThemeById(QLatin1String(id)));
        const Theme &theme = *themes.currentTheme();
        const QColor expected = over(SelectionFill::of(theme), theme.background());
        for (const ListCase &c : cases()) {
            SCOPED_TRACE(std::string(id) + ": " + c.name);
            ChosenRow chosen = c.build();
            chosen.list->resize(360, 300);
            const QModelIndex index = chosen.list->model()->index(chosen.row, 0);
            ASSERT_TRUE(index.isValid());
            QStyleOptionViewItem option;
            option.widget = chosen.list.get();
            // A view would normally fill in the option; the delegate is called without one here,
            // so the selected state is set by hand.
            option.state = QStyle::State_Enabled | QStyle::State_Selected;
            option.font = chosen.list->font();
            const QSize hint = chosen.list->itemDelegate()->sizeHint(option, index);
            // At least 40 pixels high: a hint of 28 paints into 340 x 40, a hint of 52 into 340 x
            // 52.
            option.rect = QRect(0, 0, 340, std::max(hint.height(), 40));
            QImage image(option.rect.size(), QImage::Format_RGB32);
            // A new QImage holds uninitialised pixels. A translucent fill must land on the same
            // background that `expected` was blended over.
            image.fill(theme.background());
            {
                // Scoped so that the painter has ended before the image is read.
                QPainter painter(&image);
                chosen.list->itemDelegate()->paint(&painter, option, index);
            }
            const QColor shown = QColor::fromRgb(dominant(image));
            // Rounding may differ between the painter and over(), so each channel may be off by 3:
            // an expected 102 accepts 99 to 105.
            EXPECT_LE(std::abs(shown.red() - expected.red()), 3) << shown.name().toStdString() << " not "
                                                                 << expected.name().toStdString();
            EXPECT_LE(std::abs(shown.green() - expected.green()), 3);
            EXPECT_LE(std::abs(shown.blue() - expected.blue()), 3);
        }
    }
    themes.setThemeById(before);
}
