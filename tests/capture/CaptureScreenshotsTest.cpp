#include "CaptureTestSupport.h"

#include "capture/BuildProjectSheet.h"
#include "capture/CaptureContext.h"
#include "capture/GTDCaptureSheet.h"
#include "capture/GTDQuickCapture.h"
#include "capture/HealthBadge.h"
#include "capture/HorizonBadge.h"
#include "capture/ModularCaptureSheet.h"
#include "capture/UniversalCaptureSheet.h"
#include "data/GTDCache.h"
#include "data/BridgeClient.h"
#include "data/HalvornClient.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "platform/Defaults.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSignalSpy>

namespace {

// Each form over a small fixture in both themes, written as PNGs for people
// to look at.
class CaptureScreenshots : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        Defaults::resetForTesting();
        Defaults::standard().setValue(ThemeManager::selectedThemeIdKey, QString::fromLatin1(GetParam()));
        manager = std::make_unique<ThemeManager>();
        GTDCache::shared().clear();
        halvornd.setReply("config", "get", jsonObject(R"({"success":true,"data":{"areas":[
            {"id":"work","name":"Work","icon":"💼","sort_order":1},{"id":"home","name":"Home","icon":"🏠","sort_order":2}],
            "delegates":[{"name":"Anna"}]}})"));
        halvornd.setReply("config", "areas", jsonObject(R"({"success":true,"data":[
            {"id":"work","name":"Work","icon":"💼","sort_order":1},{"id":"home","name":"Home","icon":"🏠","sort_order":2}]})"));
        halvornd.setReply("gtd", "projects", jsonObject(R"({"success":true,"data":[
            {"task_id":"p1","title":"Launch site [1/4]","area_id":"work"}]})"));
        halvornd.setReply("gtd", "tags", jsonObject(R"({"success":true,"data":["errand","phone","work"]})"));
        bridge.setReply("calendar", "calendars", jsonObject(R"({"success":true,"data":{"calendars":[{"id":"c1","title":"Work"}]}})"));
    }
    void TearDown() override
    {
        manager.reset();
        Defaults::resetForTesting();
    }
    QString name(const char *base) const { return QString::fromLatin1(base) + "-" + QLatin1String(GetParam()); }
    void picture(QWidget *content, const QSize &size, const char *base)
    {
        ThemeAwareView view(content, manager.get());
        view.resize(size);
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        QTest::qWait(50);
        saveCaptureScreenshot(&view, name(base));
        view.hide();
    }

    TempHome home;
    FakeDaemon halvornd{HalvornClient::socketPath()};
    FakeDaemon bridge{BridgeClient::socketPath()};
    std::unique_ptr<ThemeManager> manager;
};

TEST_P(CaptureScreenshots, UniversalCaptureSheet)
{
    auto *sheet = new UniversalCaptureSheet({});
    ThemeAwareView view(sheet, manager.get());
    view.resize(760, 520);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    ASSERT_TRUE(waitUntil([&] { return !sheet->isLoading(); }));
    sheet->findChild<QLineEdit *>("captureTitle")->setText("Water the plants");
    sheet->findChild<QAbstractButton *>("stateChip:NEXT")->click();
    sheet->findChild<QCheckBox *>("deferCheck")->click();
    sheet->findChild<QCheckBox *>("createEventCheck")->click();
    sheet->findChild<QToolButton *>("advancedToggle")->click();
    sheet->findChild<QLineEdit *>("newTagField")->setText("errand");
    QTest::keyClick(sheet->findChild<QLineEdit *>("newTagField"), Qt::Key_Return);
    QTest::qWait(50);
    saveCaptureScreenshot(&view, name("capture-universal"));
}

TEST_P(CaptureScreenshots, FullCaptureSheetAndBuildProject)
{
    GTDCaptureSheet::Options options;
    options.mode = CaptureMode::full;
    options.presetAreaId = QStringLiteral("work");
    auto *full = new GTDCaptureSheet(options);
    full->setWindowFlags(Qt::Widget);
    QSignalSpy loaded(full, &GTDCaptureSheet::referenceDataLoaded);
    {
        ThemeAwareView view(full, manager.get());
        view.resize(full->size());
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_TRUE(waitUntil([&] { return loaded.count() >= 1; }));
        saveCaptureScreenshot(&view, name("capture-full-empty"));
        full->findChild<QLineEdit *>("captureTitle")->setText("Chase the invoice");
        full->findChild<QAbstractButton *>("stateChip:WAITING")->click();
        QTest::qWait(50);
        saveCaptureScreenshot(&view, name("capture-full-waiting"));
    }

    auto *build = new BuildProjectSheet("t1", "Retile the bathroom", "", {});
    build->setWindowFlags(Qt::Widget);
    build->findChild<QLineEdit *>("newActionTitle")->setText("Buy tiles");
    build->addTask();
    picture(build, build->size(), "capture-build-project");
}

TEST_P(CaptureScreenshots, ModularSheetQuickCaptureAndBadges)
{
    CaptureContext context;
    context.showOutcome = context.showSchedule = context.showWaitingFor = context.showFocus = true;
    context.titleLabel = QStringLiteral("What needs to be done?");
    context.titlePlaceholder = QStringLiteral("Task title");
    auto *modular = new ModularCaptureSheet(context, false, {});
    modular->setWindowFlags(Qt::Widget);
    picture(modular, modular->size(), "capture-modular-task");

    CaptureContext projectContext;
    projectContext.showFocus = projectContext.showEvergreen = true;
    projectContext.titleLabel = QStringLiteral("Project name");
    auto *project = new ModularCaptureSheet(projectContext, true, {});
    project->setWindowFlags(Qt::Widget);
    picture(project, project->size(), "capture-modular-project");

    auto *row = new QWidget;
    auto *layout = new QVBoxLayout(row);
    GTDQuickCapture::Options rest;
    rest.placeholder = QStringLiteral("Add task...");
    layout->addWidget(new GTDQuickCapture(rest, row));
    auto *active = new GTDQuickCapture(rest, row);
    active->activate();
    layout->addWidget(active);
    auto *badges = new QHBoxLayout;
    badges->addWidget(new HorizonBadge(4, HorizonBadge::BadgeSize::compact, row));
    badges->addWidget(new HorizonBadge(3, HorizonBadge::BadgeSize::normal, row));
    badges->addWidget(new HealthBadge(ProjectHealth::stuck, false, HealthBadge::BadgeSize::compact, row));
    badges->addWidget(new HealthBadge(ProjectHealth::blocked, true, HealthBadge::BadgeSize::normal, row));
    badges->addStretch(1);
    layout->addLayout(badges);
    picture(row, QSize(420, 150), "capture-quick-and-badges");
}

INSTANTIATE_TEST_SUITE_P(Themes, CaptureScreenshots, ::testing::Values("tokyo-night", "light"));

} // namespace
