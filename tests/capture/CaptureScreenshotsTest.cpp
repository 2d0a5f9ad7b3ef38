/*
 * Shows real capture widgets in a themed window, saves each picture as a PNG, and then judges the
 * texts and colours read back from that same picture. The fixture stores the theme under test,
 * builds the manager, empties the shared cache and loads two fake daemons with canned replies, so
 * a test body only has to build a sheet, wrap it in a view, wait until it is exposed and loaded,
 * and take the picture. The expect helpers compare what was drawn with the theme the manager
 * holds. The theme id is part of each file name, so the runs for the two themes do not overwrite
 * each other's pictures.
 */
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
#include "support/QtPrinters.h"
#include "support/SavedPicture.h"
#include "support/TempHome.h"
#include "base/L.h"
#include "capture/CaptureFocusToggles.h"
#include "capture/CaptureHorizonPicker.h"
#include "capture/CaptureOutcomeField.h"
#include "capture/CaptureScheduleFields.h"
#include "capture/GTDHorizon.h"
#include "kit/Contrast.h"
#include "kit/GTDStateStyle.h"
#include "kit/SheetHeader.h"
#include "kit/Theme.h"
#include "kit/ThemePalette.h"
#include <QLabel>
#include <QPushButton>

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>

namespace {

// Each form over a small fixture in both themes, written as PNGs for people
// to look at.
class CaptureScreenshots : public ::testing::TestWithParam<const char *>
{
protected:
    // The order matters: the theme id is stored before the manager is built, and the cache is
    // emptied and the replies set before a test body creates a sheet that asks for them.
    void SetUp() override
    {
        Defaults::resetForTesting();
        Defaults::standard().setValue(ThemeManager::selectedThemeIdKey, QString::fromLatin1(GetParam()));
        manager = std::make_unique<ThemeManager>();
        // The application's palette follows the theme, as Tarsel's does:
        // widgets under a style sheet take their text colours from it.
        applicationPalette = QApplication::palette();
        // The application palette is shared by the whole process, so the earlier one has to be
        // saved before this call for TearDown to put back.
        QApplication::setPalette(ThemePalette::build(*manager->currentTheme()));
        // The cache is a shared instance that outlives a single test; emptied here, it cannot hand
        // a sheet the lists an earlier test loaded.
        GTDCache::shared().clear();
        // The areas here and in the "areas" reply below are the same two; change them together, or
        // a sheet could see different lists depending on which reply it reads.
        halvornd.setReply("config", "get", jsonObject(R"({"success":true,"data":{"areas":[
            {"id":"work","name":"Work","icon":"💼","sort_order":1},{"id":"home","name":"Home","icon":"🏠","sort_order":2}],
            "delegates":[{"name":"Anna"}]}})"));
        halvornd.setReply("config", "areas", jsonObject(R"({"success":true,"data":[
            {"id":"work","name":"Work","icon":"💼","sort_order":1},{"id":"home","name":"Home","icon":"🏠","sort_order":2}]})"));
        // The project's area_id has to be one of the area ids above, here "work".
        halvornd.setReply("gtd", "projects", jsonObject(R"({"success":true,"data":[
            {"task_id":"p1","title":"Launch site [1/4]","area_id":"work"}]})"));
        halvornd.setReply("gtd", "tags", jsonObject(R"({"success":true,"data":["errand","phone","work"]})"));
        bridge.setReply("calendar", "calendars", jsonObject(R"({"success":true,"data":{"calendars":[{"id":"c1","title":"Work"}]}})"));
    }
    void TearDown() override
    {
        // Undoes the process-wide changes, palette and defaults, so that the theme chosen here
        // does not leak into the next test.
        QApplication::setPalette(applicationPalette);
        manager.reset();
        Defaults::resetForTesting();
    }
    // For example, "capture-universal" in the "light" run becomes "capture-universal-light".
    QString name(const char *base) const { return QString::fromLatin1(base) + "-" + QLatin1String(GetParam()); }
    const Theme &theme() const
    {
        const Theme &current = *manager->currentTheme();
        // Checked on each call, so if the manager settled on a different theme the test fails
        // instead of quietly judging colours against the wrong one.
        EXPECT_EQ(current.id(), QLatin1String(GetParam()));
        return current;
    }
    // The picture saved for people to look at, read back for the test.
    SavedPicture shoot(QWidget *window, const char *base) const
    {
        // Lets pending layout and paint events run first, so the picture shows the widgets' latest
        // state.
        QApplication::processEvents();
        SavedPicture shot(window, QStringLiteral(TARSEL_SCREENSHOT_DIR), name(base));
        // This has to be an EXPECT: a GoogleTest ASSERT returns without a value and would not
        // compile in a function that returns a picture.
        EXPECT_TRUE(shot.saved()) << shot.path().toStdString();
        return shot;
    }
    // A sheet's own surface, at its left edge half way down: one of the
    // theme's backgrounds, light or dark as the theme is.
    void expectThemeSurface(const SavedPicture &shot, QWidget *sheet) const
    {
        // The point two pixels in from the left must fall on bare margin; a sheet with a field or
        // text there would have that colour taken for its surface.
        const QColor surface = shot.colorAt(sheet, QPoint(2, sheet->height() / 2));
        // Lightness runs from 0 to 1, so white (1.0) passes only under a light theme and black
        // (0.0) only under a dark one.
        EXPECT_EQ(surface.lightnessF() > 0.5, theme().colorScheme() == Theme::ColorScheme::Light) << surface.name().toStdString();
        EXPECT_TRUE(SavedPicture::near(surface, theme().background()) || SavedPicture::near(surface, theme().backgroundSecondary()))
            << surface.name().toStdString();
    }
    // Every text is drawn in the picture.
    static void expectDrawn(const SavedPicture &shot, const QStringList &expected)
    {
        // The list is searched for whole strings, not parts of them: "Buy" would not be found
        // where "Buy tiles" is drawn.
        const QStringList texts = shot.textsIn();
        for (const QString &text : expected)
            EXPECT_TRUE(texts.contains(text)) << text.toStdString() << " not in " << texts.join(" | ").toStdString();
    }
    // The sheet's heading label reads `heading` in the theme's text colour.
    void expectHeading(const SavedPicture &shot, const QLabel *label, const QString &heading) const
    {
        // Ends only this helper, before the label is used; the calling test records the failure
        // and carries on.
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(shot.textsOn(label), QStringList{heading}) << shot.textsOn(label).join(" | ").toStdString();
        // The search is limited to the label's rectangle, so the same words drawn elsewhere in the
        // window cannot supply the colour. The ink must then equal the theme's text colour
        // exactly, while surfaces only have to be near theirs.
        const QColor ink = shot.inkOf(heading, shot.rectOf(label));
        EXPECT_EQ(ink, theme().text()) << ink.name().toStdString();
    }

    QPalette applicationPalette;
    // Members are built in the order they are declared, so the temporary home exists before the
    // fakes below ask for their socket paths, and it is destroyed after them.
    TempHome home;
    FakeDaemon halvornd{HalvornClient::socketPath()};
    FakeDaemon bridge{BridgeClient::socketPath()};
    // Empty until SetUp, because the theme id must be stored before the manager is built.
    std::unique_ptr<ThemeManager> manager;
};

TEST_P(CaptureScreenshots, UniversalCaptureSheet)
{
    auto *sheet = new UniversalCaptureSheet({});
    // The view is local to the test body, so it is gone before TearDown resets the manager it was
    // given.
    ThemeAwareView view(sheet, manager.get());
    view.resize(760, 520);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Calendars load separately from the rest, so both must be done before the form is filled in
    // and photographed.
    ASSERT_TRUE(waitUntil([&] { return !sheet->isLoading() && !sheet->isLoadingCalendars(); }));
    sheet->findChild<QLineEdit *>("captureTitle")->setText("Water the plants");
    sheet->findChild<QAbstractButton *>("stateChip:NEXT")->click();
    sheet->findChild<QCheckBox *>("deferCheck")->click();
    sheet->findChild<QCheckBox *>("createEventCheck")->click();
    sheet->findChild<QToolButton *>("advancedToggle")->click();
    sheet->findChild<QLineEdit *>("newTagField")->setText("errand");
    // Setting the text only fills the field; the Return key is what turns "errand" into a tag.
    QTest::keyClick(sheet->findChild<QLineEdit *>("newTagField"), Qt::Key_Return);
    QTest::qWait(50);
    const SavedPicture shot = shoot(&view, "capture-universal");
    // The sheet's heading in the theme's text colour, the title typed, every
    // state offered by its name, the tag added and the buttons.
    QStringList expected{L::Capture::title(), QStringLiteral("Water the plants"), QStringLiteral("errand"),
                         L::Capture::create(), L::Capture::cancel()};
    const QList<QAbstractButton *> chips = sheet->findChildren<QAbstractButton *>(QRegularExpression("^stateChip:"));
    // Without this, a sheet with no chips would pass, as the loop below would have nothing to
    // check.
    ASSERT_GE(chips.size(), 4);
    for (const QAbstractButton *chip : chips) {
        // Cuts off the prefix to leave the bare state, so "stateChip:NEXT" gives "NEXT", which is
        // then turned into the name the chip should show.
        const QString state = chip->objectName().mid(QStringLiteral("stateChip:").size());
        EXPECT_EQ(shot.textsOn(chip), QStringList{GTDStateStyle::localizedStateName(state)}) << state.toStdString();
    }
    expectDrawn(shot, expected);
    expectHeading(shot, sheet->findChild<QLabel *>("captureHeading"), L::Capture::title());
    EXPECT_EQ(shot.inkOf(QStringLiteral("Water the plants")), theme().text());
    expectThemeSurface(shot, sheet);
}

TEST_P(CaptureScreenshots, FullCaptureSheetAndBuildProject)
{
    GTDCaptureSheet::Options options;
    options.mode = CaptureMode::full;
    // Must match an area id in the fixture's replies, since the picture is later searched for that
    // area's name.
    options.presetAreaId = QStringLiteral("work");
    auto *full = new GTDCaptureSheet(options);
    // Plain widget flags let the sheet sit inside the view instead of opening as a window of its
    // own.
    full->setWindowFlags(Qt::Widget);
    // The spy is connected before the sheet is shown, so a load that finishes early is still
    // counted.
    QSignalSpy loaded(full, &GTDCaptureSheet::referenceDataLoaded);
    {
        ThemeAwareView view(full, manager.get());
        view.resize(full->size());
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_TRUE(waitUntil([&] { return loaded.count() >= 1; }));
        // Empty, the sheet shows its heading, the preset area and Capture.
        const SavedPicture empty = shoot(&view, "capture-full-empty");
        expectDrawn(empty, {L::Capture::capture()});
        expectHeading(empty, full->findChild<SheetHeader *>()->titleLabel(), L::Capture::title());
        // The leading space is part of the text: whole strings are compared, so "Work" without it
        // would not match.
        EXPECT_TRUE(empty.textsIn().contains(QStringLiteral(" Work"))) << empty.textsIn().join(" | ").toStdString();
        expectThemeSurface(empty, full);
        full->findChild<QLineEdit *>("captureTitle")->setText("Chase the invoice");
        full->findChild<QAbstractButton *>("stateChip:WAITING")->click();
        QTest::qWait(50);
        // Waiting for someone, the sheet offers the delegates to wait for.
        const SavedPicture waiting = shoot(&view, "capture-full-waiting");
        expectHeading(waiting, full->findChild<SheetHeader *>()->titleLabel(), L::Capture::title());
        expectDrawn(waiting, {QStringLiteral("Chase the invoice"),
                              GTDStateStyle::localizedStateName(QStringLiteral("WAITING"))});
        EXPECT_EQ(waiting.inkOf(QStringLiteral("Chase the invoice")), theme().text());
        expectThemeSurface(waiting, full);
    }

    auto *build = new BuildProjectSheet("t1", "Retile the bathroom", "", {});
    build->setWindowFlags(Qt::Widget);
    // The title goes in before addTask() is called, since the new action is expected to be listed
    // under it.
    build->findChild<QLineEdit *>("newActionTitle")->setText("Buy tiles");
    build->addTask();
    ThemeAwareView view(build, manager.get());
    view.resize(build->size());
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    QTest::qWait(50);
    // The project is named after the task; the action added is listed.
    const SavedPicture shot = shoot(&view, "capture-build-project");
    expectHeading(shot, build->findChild<SheetHeader *>()->titleLabel(), L::Capture::buildProject());
    expectDrawn(shot, {L::Capture::projectName(), L::Tasks::nextActions(),
                       QStringLiteral("Buy tiles")});
    EXPECT_TRUE(shot.textsIn().contains(QStringLiteral("Retile the bathroom")))
        << shot.textsIn().join(" | ").toStdString();
    expectThemeSurface(shot, build);
}

// The modular sheets, the quick capture at rest and open, and the badges,
// judged as well as saved: the fields each sheet is set up with are drawn
// with their texts, Create waits for a title, the theme's palette is the one
// drawn, and each badge shows its label (or only its symbol) on its tint.
TEST_P(CaptureScreenshots, ModularSheetQuickCaptureAndBadges)
{
    // theme() only records a mismatch and goes on; this stops the test at once.
    ASSERT_EQ(theme().id(), QLatin1String(GetParam()));
    const bool light = theme().colorScheme() == Theme::ColorScheme::Light;
    const QString folder = QStringLiteral(TARSEL_SCREENSHOT_DIR);

    CaptureContext context;
    // Each flag set here is matched below by a check that its field exists, apart from
    // showWaitingFor, which is set but not looked up.
    context.showOutcome = context.showSchedule = context.showWaitingFor = context.showFocus = true;
    context.titleLabel = QStringLiteral("What needs to be done?");
    context.titlePlaceholder = QStringLiteral("Task title");
    auto *modular = new ModularCaptureSheet(context, false, {});
    modular->setWindowFlags(Qt::Widget);
    {
        ThemeAwareView view(modular, manager.get());
        view.resize(modular->size());
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const SavedPicture shot(&view, folder, name("capture-modular-task"));
        EXPECT_TRUE(shot.saved()) << shot.path().toStdString();
        const QStringList texts = shot.textsIn();
        const std::string drawn = texts.join(" | ").toStdString();
        for (const QString &text : {L::Capture::title(), context.titleLabel, context.titlePlaceholder, L::Common::create()})
            EXPECT_TRUE(texts.contains(text)) << text.toStdString() << " not in " << drawn;
        expectHeading(shot, modular->findChild<QLabel *>("captureHeading"), L::Capture::title());
        EXPECT_NE(modular->findChild<CaptureOutcomeField *>(), nullptr);
        EXPECT_NE(modular->findChild<CaptureScheduleFields *>(), nullptr);
        EXPECT_NE(modular->findChild<CaptureFocusToggles *>(), nullptr);
        // The task and project sheets check each other: the outcome field must appear only in the
        // first and the horizon picker only in the second, so a sheet that built every field
        // regardless would fail.
        EXPECT_EQ(modular->findChild<CaptureHorizonPicker *>(), nullptr);
        // Nothing typed yet: Create is off and the hint says why.
        EXPECT_FALSE(modular->findChild<QPushButton *>("createButton")->isEnabled());
        auto *hint = modular->findChild<QLabel *>("validationMessage");
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->isVisible());
        // The texts come from the picture, so the hint must really have been drawn, not just be
        // marked visible.
        EXPECT_TRUE(texts.contains(hint->text())) << hint->text().toStdString() << " not in " << drawn;
        expectThemeSurface(shot, modular);
    }

    CaptureContext projectContext;
    projectContext.showFocus = projectContext.showEvergreen = true;
    projectContext.titleLabel = QStringLiteral("Project name");
    auto *project = new ModularCaptureSheet(projectContext, true, {});
    project->setWindowFlags(Qt::Widget);
    {
        ThemeAwareView view(project, manager.get());
        view.resize(project->size());
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        const SavedPicture shot(&view, folder, name("capture-modular-project"));
        EXPECT_TRUE(shot.saved()) << shot.path().toStdString();
        const QStringList texts = shot.textsIn();
        for (const QString &text : {L::Areas::newProject(), projectContext.titleLabel})
            EXPECT_TRUE(texts.contains(text)) << text.toStdString() << " not in " << texts.join(" | ").toStdString();
        // The project form must replace the usual heading, not show both.
        EXPECT_FALSE(texts.contains(L::Capture::title()));
        expectHeading(shot, project->findChild<QLabel *>("captureHeading"), L::Areas::newProject());
        EXPECT_EQ(project->findChild<CaptureOutcomeField *>(), nullptr);
        EXPECT_NE(project->findChild<CaptureHorizonPicker *>(), nullptr);
        expectThemeSurface(shot, project);
    }

    // Parent of the quick captures and badges below, so Qt deletes them along with it.
    auto *row = new QWidget;
    auto *layout = new QVBoxLayout(row);
    GTDQuickCapture::Options rest;
    rest.placeholder = QStringLiteral("Add task...");
    auto *resting = new GTDQuickCapture(rest, row);
    layout->addWidget(resting);
    auto *active = new GTDQuickCapture(rest, row);
    active->activate();
    layout->addWidget(active);
    auto *badges = new QHBoxLayout;
    auto *h4 = new HorizonBadge(4, HorizonBadge::BadgeSize::compact, row);
    auto *h3 = new HorizonBadge(3, HorizonBadge::BadgeSize::normal, row);
    // The second argument decides whether the label is drawn: stuck passes false and is expected
    // to show no text, blocked passes true and must show its label.
    auto *stuck = new HealthBadge(ProjectHealth::stuck, false, HealthBadge::BadgeSize::compact, row);
    auto *blocked = new HealthBadge(ProjectHealth::blocked, true, HealthBadge::BadgeSize::normal, row);
    // The casts give the braced list a single element type; with two badge classes in it the
    // compiler could not deduce one.
    for (QWidget *badge : {static_cast<QWidget *>(h4), static_cast<QWidget *>(h3), static_cast<QWidget *>(stuck),
                           static_cast<QWidget *>(blocked)})
        badges->addWidget(badge);
    // Takes up the spare width, which keeps the badges to the left and leaves the right end of the
    // row bare for the window colour sampled later.
    badges->addStretch(1);
    layout->addLayout(badges);
    ThemeAwareView view(row, manager.get());
    view.resize(420, 150);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    const SavedPicture shot(&view, folder, name("capture-quick-and-badges"));
    EXPECT_TRUE(shot.saved()) << shot.path().toStdString();

    // At rest the row reads its placeholder; open, it is a field with the
    // placeholder in it and the state menu beside it.
    EXPECT_FALSE(resting->isActive());
    // The whole list is compared, so any second text drawn on the resting row fails too.
    EXPECT_EQ(shot.textsOn(resting), QStringList{"Add task..."});
    ASSERT_TRUE(active->isActive());
    auto *field = active->findChild<QLineEdit *>("quickCaptureField");
    ASSERT_TRUE(field && field->isVisible());
    EXPECT_TRUE(shot.textsOn(field).contains(QStringLiteral("Add task...")));
    EXPECT_TRUE(active->findChild<QToolButton *>("quickCaptureState")->isVisible());
    EXPECT_FALSE(active->findChild<QToolButton *>("quickCaptureRest")->isVisible());

    // Each badge is drawn: its label where it has one, a symbol and a tint
    // of its colour over the window.
    const QColor window = shot.colorAt(row, QPoint(row->width() - 4, row->height() - 4));
    EXPECT_EQ(window.lightnessF() > 0.5, light) << window.name().toStdString();
    struct Badge
    {
        QWidget *widget;
        QString label;
        QColor color;
    };
    // An empty label marks a badge that shows only its symbol. The levels passed above correspond
    // to these horizons: 4 is vision and 3 is goals.
    const QList<Badge> shown{{h4, GTDHorizons::shortLabel(GTDHorizon::vision), GTDHorizons::color(GTDHorizon::vision)},
                             {h3, GTDHorizons::shortLabel(GTDHorizon::goals), GTDHorizons::color(GTDHorizon::goals)},
                             {stuck, QString(), HealthBadge::color(ProjectHealth::stuck)},
                             {blocked, HealthBadge::label(ProjectHealth::blocked), HealthBadge::color(ProjectHealth::blocked)}};
    for (const Badge &badge : shown) {
        SCOPED_TRACE(badge.widget->accessibleName().toStdString());
        ASSERT_TRUE(badge.widget->isVisible());
        EXPECT_GT(badge.widget->width(), 8);
        EXPECT_EQ(shot.textsOn(badge.widget), badge.label.isEmpty() ? QStringList() : QStringList{badge.label});
        QColor tint = badge.color;
        // The expected tint is the badge colour at 15 percent over the window. With ordinary
        // blending, a channel of 200 comes to 30 over black, and to about 247 over white (30 +
        // 0.85 × 255).
        tint.setAlphaF(0.15);
        EXPECT_TRUE(SavedPicture::near(shot.colorAt(badge.widget, QPoint(1, badge.widget->height() / 2)),
                                       Contrast::over(tint, window)))
            << shot.colorAt(badge.widget, QPoint(1, badge.widget->height() / 2)).name().toStdString();
        // Somewhere the symbol is drawn in the badge's own colour.
        const QRect area = shot.rectOf(badge.widget);
        bool glyph = false;
        // The bounds are inclusive because QRect's bottom() and right() name the last row and
        // column inside it. Both loops stop at the first match.
        for (int y = area.top(); y <= area.bottom() && !glyph; ++y) {
            for (int x = area.left(); x <= area.right() && !glyph; ++x)
                glyph = SavedPicture::near(shot.image().pixelColor(QPoint(x, y) * shot.image().devicePixelRatio()), badge.color, 24);
        }
        EXPECT_TRUE(glyph);
    }
    EXPECT_TRUE(h4->isShown() && h3->isShown());
}

// Each value serves both as the stored theme id and as the file name suffix, and it must be an id
// the manager knows, or the check in theme() fails.
INSTANTIATE_TEST_SUITE_P(Themes, CaptureScreenshots, ::testing::Values("tokyo-night", "light"));

} // namespace
