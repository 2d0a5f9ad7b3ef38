#include "SettingsTabsFixture.h"

#include "data/inboxsources/InboxSourcesStore.h"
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

#include <QDir>
#include <QLineEdit>

namespace {

class SettingsTabsScreenshots : public SettingsTabsEndToEnd, public ::testing::WithParamInterface<const char *>
{
protected:
    void save(QWidget *widget, const QString &name)
    {
        QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        const QString path = QStringLiteral(TARSEL_SCREENSHOT_DIR "/settings-") + name + QLatin1Char('-')
            + QString::fromLatin1(GetParam()) + QStringLiteral(".png");
        EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
    }
    // A sheet drawn in the theme of the view it belongs to.
    void saveSheet(QDialog *sheet, const QWidget *view, const QString &name)
    {
        sheet->setPalette(view->palette());
        sheet->show();
        save(sheet, name);
        sheet->close();
    }
};

} // namespace

// The Areas, Contexts, Delegates and Inbox Sources tabs and their sheets
// over the fixture, in both themes, as PNGs for people to look at.
TEST_P(SettingsTabsScreenshots, TabsAndSheets)
{
    Defaults::standard().setValue(ThemeManager::selectedThemeIdKey, QString::fromLatin1(GetParam()));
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
    ASSERT_TRUE(QTest::qWaitFor([&] { return !settings->config().value().delegates.isEmpty(); }, 20000));

    settings->selectTab(SettingsTab::Areas);
    auto *areas = qobject_cast<AreasSettingsTab *>(settings->tabWidget(SettingsTab::Areas));
    ASSERT_TRUE(QTest::qWaitFor([&] { return areas->areaDetail().has_value(); }, 20000));
    save(&view, "areas");
    AddAreaSheet *addArea = areas->openAddSheet();
    addArea->nameField()->setText("a/b");
    addArea->idField()->setText("ab");
    addArea->add();
    saveSheet(addArea, &view, "areas-add");
    EditAreaSheet *editArea = areas->openEditSheet();
    ASSERT_TRUE(editArea);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editArea->isLoaded(); }, 20000));
    editArea->dirField()->setText("Areas/Job");
    saveSheet(editArea, &view, "areas-edit");

    settings->selectTab(SettingsTab::Contexts);
    save(&view, "contexts");
    auto *contexts = qobject_cast<ContextsSettingsTab *>(settings->tabWidget(SettingsTab::Contexts));
    saveSheet(contexts->openAddSheet(), &view, "contexts-add");

    settings->selectTab(SettingsTab::Delegates);
    save(&view, "delegates");
    auto *delegates = qobject_cast<DelegatesSettingsTab *>(settings->tabWidget(SettingsTab::Delegates));
    AddDelegateSheet *addDelegate = delegates->openAddSheet();
    addDelegate->enterManually();
    saveSheet(addDelegate, &view, "delegates-add");
    EditDelegateSheet *editDelegate = delegates->openEditSheet(settings->config().value().delegates.first());
    saveSheet(editDelegate, &view, "delegates-edit");

    settings->selectTab(SettingsTab::InboxSources);
    save(&view, "inboxSources");
}

INSTANTIATE_TEST_SUITE_P(Themes, SettingsTabsScreenshots, ::testing::Values("tokyo-night", "light"),
                         [](const auto &info) {
                             const std::string p = info.param;
                             return p == "tokyo-night" ? std::string("tokyoNight") : p;
                         });
