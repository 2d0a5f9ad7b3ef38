/*
 * Renders project and task titles that carry org markup through the area and delegate widgets,
 * then checks the text that reaches the screen. Two ways of reading lead to one list of strings:
 * rows painted by an item delegate are drawn onto a paint device that records text, while rows
 * built from child widgets have their labels read directly. A table of screens pairs a name with a
 * function that builds the widgets and returns those strings, and the test runs the same checks
 * over each entry.
 */
#include "areas/AreaProjectList.h"
#include "areas/AreaProjectsPane.h"
#include "areas/DashboardProject.h"
#include "areas/DashboardTask.h"
#include "areas/ExpandableDelegateRow.h"
#include "data/Delegate.h"
#include "data/GTDTaskModel.h"
#include "delegates/DelegateProjectRowInteractive.h"
#include "delegates/DelegateTaskRowInline.h"
#include "delegates/ProjectEntry.h"

#include <QAbstractItemModel>
#include <QLabel>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>

namespace OrgMarkupShownTest {

// A paint device that keeps the text drawn on it instead of pixels, so a
// test can read what a delegate paints.
class TextRecorder : public QPaintDevice
{
public:
    // The engine keeps a pointer to this object's own list, so `texts` must stay declared before
    // `m_engine`: members are built in declaration order and destroyed in reverse, which keeps the
    // list alive for as long as the engine.
    explicit TextRecorder(QSize size)
        : m_size(size)
        , m_engine(&texts)
    {
    }

    // QPaintDevice declares this const yet wants a non-const engine, which is why `m_engine` is
    // mutable.
    QPaintEngine *paintEngine() const override { return &m_engine; }

    QStringList texts;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        // Sizes in millimetres follow from the 96 dpi reported below: 25.4 / 96 equals 254 / 960,
        // so a width of 960 pixels gives 254 mm. Multiplying first keeps the integer division from
        // truncating to 0.
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return INT_MAX;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        // Qt reads this metric as a fixed-point number and divides it by the same scale, so this
        // value stands for a ratio of 1.
        case PdmDevicePixelRatioScaled: return int(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    // Claiming all features lets QPainter pass its calls straight on instead of emulating some of
    // them with other primitives, which are dropped here. Only text items leave a trace.
    class Engine : public QPaintEngine
    {
    public:
        explicit Engine(QStringList *texts)
            : QPaintEngine(QPaintEngine::AllFeatures)
            , m_texts(texts)
        {
        }
        // Returning false would make QPainter::begin() fail, and nothing would be recorded.
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawRects(const QRectF *, int) override {}
        void drawLines(const QLineF *, int) override {}
        void drawEllipse(const QRectF &) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override { m_texts->append(item.text()); }
        Type type() const override { return QPaintEngine::User; }

    private:
        QStringList *m_texts;
    };

    QSize m_size;
    mutable Engine m_engine;
};

// Paints the rows under `parent` of `list` and of their children.
void paintRows(QAbstractItemView *list, QPainter &painter, const QModelIndex &parent)
{
    // Recursion follows the model, not the view's expanded state, so children of a closed row are
    // painted too. A model without rows under `parent` ends it.
    for (int row = 0; row < list->model()->rowCount(parent); ++row) {
        const QModelIndex index = list->model()->index(row, 0, parent);
        QStyleOptionViewItem option;
        option.widget = list;
        option.rect = list->visualRect(index);
        if (option.rect.isEmpty())
            option.rect = QRect(0, 0, list->viewport()->width(), 40);
        option.state = QStyle::State_Enabled;
        option.font = list->font();
        list->itemDelegate()->paint(&painter, option, index);
        paintRows(list, painter, index);
    }
}

// The texts every row of `list` paints.
QStringList paintedRows(QAbstractItemView *list)
{
    // The recorder is declared before the painter so that it outlives it, and painting ends before
    // the texts are copied out.
    TextRecorder recorder(list->viewport()->size());
    QPainter painter(&recorder);
    paintRows(list, painter, QModelIndex());
    painter.end();
    return recorder.texts;
}

// The texts of the labels inside `root`.
QStringList labelTexts(QWidget *root)
{
    // The search covers nested children and also finds hidden labels, so the widget need not be
    // shown. text() returns the string as it was set, including any rich-text tags.
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>())
        texts.append(label->text());
    return texts;
}

// Each raw title is paired with its expected form. The link keeps only its description, and the
// task title also puts emphasis inside that description: `the /brief/` becomes `the brief`.
const char *const kProjectTitle = "Launch [[https://example.org/site][the site]] *now*";
const char *const kProjectShown = "Launch the site now";
const char *const kTaskTitle = "Read [[https://example.org/brief][the /brief/]] and =notes=";
const char *const kTaskShown = "Read the brief and notes";

struct ScreenCase
{
    const char *name;
    // What the screen shows for a project and a task with the titles above.
    std::function<QStringList()> shownTexts;
};

// The widgets are created inside the functions, so each screen exists only while its texts are
// collected.
std::vector<ScreenCase> screens()
{
    return {
        {"area dashboard, projects",
         [] {
             DashboardTask task;
             task.id = QStringLiteral("t1");
             task.title = QString::fromUtf8(kTaskTitle);
             task.state = QStringLiteral("NEXT");
             task.areaId = QStringLiteral("work");
             DashboardProject project;
             project.id = QStringLiteral("p1");
             project.title = QString::fromUtf8(kProjectTitle);
             project.areaId = QStringLiteral("work");
             project.tasks = {task};
             project.taskCount = 1;
             AreaProjectsPane pane(QStringLiteral("work"));
             pane.resize(700, 500);
             pane.setProjects({project});
             pane.show();
             pane.list()->setProjectOpen(project.id, true);
             // Pending layout work runs first, because painting asks the view for row rectangles.
             QCoreApplication::processEvents();
             return paintedRows(pane.list());
         }},
        {"area dashboard, delegates",
         [] {
             Delegate person;
             person.id = person.name = QStringLiteral("Anna");
             DashboardProject project;
             project.id = QStringLiteral("p1");
             project.title = QString::fromUtf8(kProjectTitle);
             ExpandableDelegateRow row(person, {project}, true, 0);
             return labelTexts(&row);
         }},
        {"delegates page, project and task rows",
         [] {
             ProjectEntry project;
             project.id = QStringLiteral("p1");
             project.title = QString::fromUtf8(kProjectTitle);
             GTDTaskModel task;
             task.id = task.taskId = QStringLiteral("t1");
             task.title = QString::fromUtf8(kTaskTitle);
             DelegateProjectRowInteractive projectRow(project, true, {task}, {}, {}, {}, false);
             DelegateTaskRowInline taskRow(task, {}, {}, {});
             return labelTexts(&projectRow) + labelTexts(&taskRow);
         }},
    };
}

} // namespace OrgMarkupShownTest

using namespace OrgMarkupShownTest;

// Titles with org links and emphasis show as org shows them, link
// descriptions without brackets or targets and no emphasis markers, on the
// area dashboard and the delegates page.
TEST(OrgMarkupShown, AreaAndDelegateRowsShowTitlesWithoutMarkup)
{
    for (const ScreenCase &screen : screens()) {
        SCOPED_TRACE(screen.name);
        const QStringList texts = screen.shownTexts();
        // The separator keeps neighbouring strings apart, so a title matches only if it was drawn
        // or set as one piece; a title split over two text items would not be found.
        const QString all = texts.join(u'|');
        EXPECT_TRUE(all.contains(QLatin1String(kProjectShown))) << all.toStdString();
        // That screen is built from a project without tasks, so no task title can be expected. The
        // comparison relies on the exact name in the table.
        if (QLatin1String(screen.name) != QLatin1String("area dashboard, delegates")) {
            EXPECT_TRUE(all.contains(QLatin1String(kTaskShown))) << all.toStdString();
        }
        // Emphasis markers are searched together with their words, so a lone `*`, `/` or `=`
        // elsewhere on the screen does not fail the test.
        for (const char *raw : {"[[", "]]", "*now*", "/brief/", "=notes="})
            EXPECT_FALSE(all.contains(QLatin1String(raw))) << raw << " in " << all.toStdString();
    }
}
