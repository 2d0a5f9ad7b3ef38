/*
 * Draws the settings window's tabs and sheets from halvornd's data and checks the saved pictures.
 * The test parameter is a theme id; it is stored in the defaults and the tab factories are
 * registered before the theme manager and the window are built. From then on each tab is selected
 * and saved with save(), its sheets with saveSheet(), and the resulting picture goes to
 * expectShown() together with the widget and the texts it should contain.
 */
#include "SettingsTabsFixture.h"

#include "data/inboxsources/InboxSourcesStore.h"
#include "base/L.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "settings/AddAreaSheet.h"
#include "settings/AddContextSheet.h"
#include "settings/AddDelegateSheet.h"
#include "settings/AreasSettingsTab.h"
#include "settings/ConfigBinding.h"
#include "settings/ContextsSettingsTab.h"
#include "settings/DelegatesSettingsTab.h"
#include "settings/EditAreaSheet.h"
#include "settings/EditDelegateSheet.h"
#include "settings/InboxSourcesSettingsTab.h"
#include "settings/SettingsView.h"
#include "support/SavedPicture.h"
#include "support/ShownInTheme.h"

#include <QDir>
#include <QLineEdit>

namespace {

class SettingsTabsScreenshots : public SettingsTabsEndToEnd, public ::testing::WithParamInterface<const char *>
{
protected:
    // The picture saved for people to look at, read back for the test.
    SavedPicture save(QWidget *widget, const QString &name)
    {
        // Processing events does not by itself carry out a deleteLater() made at this loop level,
        // so those deletions are forced first. Otherwise widgets already given up could still be
        // in the picture.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        // The theme id ends the name, so the two runs do not overwrite each other: "areas" in the
        // first theme gives settings-areas-tokyo-night.
        SavedPicture shot(widget, QStringLiteral(TARSEL_SCREENSHOT_DIR),
                          QStringLiteral("settings-") + name + QLatin1Char('-') + QString::fromLatin1(GetParam()));
        EXPECT_TRUE(shot.saved()) << shot.path().toStdString();
        return shot;
    }
    // A sheet drawn in the theme of the view it belongs to.
    SavedPicture saveSheet(QDialog *sheet, const QWidget *view, const QString &name)
    {
        // The palette is set before the sheet is shown, so its first painting already has the
        // right colours.
        sheet->setPalette(view->palette());
        sheet->show();
        SavedPicture shot = save(sheet, name);
        // The picture is taken by now, but callers still pass the sheet to expectShown(), which
        // reads its height. The sheet must therefore outlive its closing until that check is done.
        sheet->close();
        return shot;
    }
    // A page or sheet as drawn, its heading first, judged at its bottom
    // left corner.
    static void expectShown(const SavedPicture &shot, QWidget *surface, const Theme &theme, const QString &heading,
                            const QStringList &texts)
    {
        // Three up from the height is still inside the widget: a surface 600 high is probed at (2,
        // 597), and its last row is 599.
        expectShownInTheme(shot, surface, theme, QStringList{heading} + texts, QPoint(2, surface->height() - 3));
    }
};

} // namespace

// The Areas, Contexts, Delegates and Inbox Sources tabs and their sheets
// over the fixture, in both themes, as PNGs for people to look at.
TEST_P(SettingsTabsScreenshots, TabsAndSheets)
{
    // Has to come before the manager is constructed; the check of theme.id() below stops the test
    // if the choice was not taken up.
    Defaults::standard().setValue(ThemeManager::selectedThemeIdKey, QString::fromLatin1(GetParam()));
    // The window offers these tabs only if their factories are set when it is built. Contexts and
    // Delegates work on the window's own record and save action, while Areas and Inbox Sources are
    // built without either.
    SettingsTabRegistry::setFactory(SettingsTab::Areas, [](const auto &) { return new AreasSettingsTab; });
    SettingsTabRegistry::setFactory(SettingsTab::Contexts, [](const SettingsTabRegistry::Context &c) {
        return new ContextsSettingsTab(*c.config, c.onSave);
    });
    SettingsTabRegistry::setFactory(SettingsTab::Delegates, [](const SettingsTabRegistry::Context &c) {
        return new DelegatesSettingsTab(*c.config, c.onSave);
    });
    SettingsTabRegistry::setFactory(SettingsTab::InboxSources, [](const auto &) { return new InboxSourcesSettingsTab; });
    ThemeManager manager;
    auto *settings = new SettingsView;
    ThemeAwareView view(settings, &manager);
    view.resize(900, 620);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // A delegate in the record is the sign that the fixture's configuration has arrived. The edit
    // sheet further down takes the first delegate, so the list must not be empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !settings->config().value().delegates.isEmpty(); }, 20000));

    const Theme &theme = ThemeAwareView::themeFor(settings);
    ASSERT_EQ(theme.id(), QLatin1String(GetParam()));
    namespace S = L::Settings;

    settings->selectTab(SettingsTab::Areas);
    auto *areas = qobject_cast<AreasSettingsTab *>(settings->tabWidget(SettingsTab::Areas));
    // The detail arrives separately from the configuration, and the picture below expects its "Day
    // job".
    ASSERT_TRUE(QTest::qWaitFor([&] { return areas->areaDetail().has_value(); }, 20000));
    // The configured areas are listed, the first one's detail beside them.
    expectShown(save(&view, "areas"), areas, theme, S::areasOfFocus(), {"Work", "Home", "Areas/Work", "Areas/Home", "Day job", "Sam"});
    AddAreaSheet *addArea = areas->openAddSheet();
    addArea->nameField()->setText("a/b");
    addArea->idField()->setText("ab");
    // The attempt to add comes before the picture, which therefore shows the sheet as it stands
    // afterwards, with both typed values still in it.
    addArea->add();
    expectShown(saveSheet(addArea, &view, "areas-add"), addArea, theme, S::addArea(), {"a/b", "ab"});
    EditAreaSheet *editArea = areas->openEditSheet();
    ASSERT_TRUE(editArea);
    // The field is changed only after loading, so that loaded values cannot replace the typed
    // folder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return editArea->isLoaded(); }, 20000));
    editArea->dirField()->setText("Areas/Job");
    expectShown(saveSheet(editArea, &view, "areas-edit"), editArea, theme, S::editAreaTitle("Work"), {"Areas/Job", "Day job"});

    settings->selectTab(SettingsTab::Contexts);
    auto *contexts = qobject_cast<ContextsSettingsTab *>(settings->tabWidget(SettingsTab::Contexts));
    expectShown(save(&view, "contexts"), contexts, theme, S::contexts(), {"@computer", "Computer", "@phone", "Phone"});
    QDialog *addContext = contexts->openAddSheet();
    // With no texts given, the heading is the only text handed to the check.
    expectShown(saveSheet(addContext, &view, "contexts-add"), addContext, theme, S::addContext(), {});

    settings->selectTab(SettingsTab::Delegates);
    auto *delegates = qobject_cast<DelegatesSettingsTab *>(settings->tabWidget(SettingsTab::Delegates));
    expectShown(save(&view, "delegates"), delegates, theme, S::delegatesTitle(), {"Sam"});
    AddDelegateSheet *addDelegate = delegates->openAddSheet();
    addDelegate->enterManually();
    expectShown(saveSheet(addDelegate, &view, "delegates-add"), addDelegate, theme, S::addDelegate(), {});
    EditDelegateSheet *editDelegate = delegates->openEditSheet(settings->config().value().delegates.first());
    expectShown(saveSheet(editDelegate, &view, "delegates-edit"), editDelegate, theme, S::editDelegateTitle("Sam"), {"Sam"});

    settings->selectTab(SettingsTab::InboxSources);
    expectShown(save(&view, "inboxSources"), settings->tabWidget(SettingsTab::InboxSources), theme, S::inboxSources(),
                {"Inbox.org"});
}

INSTANTIATE_TEST_SUITE_P(Themes, SettingsTabsScreenshots, ::testing::Values("tokyo-night", "light"),
                         [](const auto &info) {
                             // gtest allows only letters, digits and underscores in these names,
                             // so "tokyo-night" becomes "tokyoNight" and "light" passes unchanged.
                             // Another theme id with a hyphen needs its own mapping here.
                             const std::string p = info.param;
                             return p == "tokyo-night" ? std::string("tokyoNight") : p;
                         });
