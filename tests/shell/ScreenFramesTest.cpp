#include "ScreenTexts.h"

#include "areas/ProjectEditSheet.h"
#include "base/EnglishStrings.h"
#include "base/LanguageManager.h"
#include "base/StringTable.h"
#include "home/HomeContentView.h"
#include "home/MainPageRegistry.h"
#include "kit/PageHeader.h"
#include "kit/ProjectForm.h"
#include "projects/CreateProjectSheet.h"
#include "projects/EditProjectSheet.h"
#include "review/AgendaView.h"
#include "settings/SettingsView.h"
#include "shell/WindowSpec.h"
#include "shell/RootViews.h"
#include "support/TempHome.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QListWidget>
#include <QTabBar>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

#include <QSet>

#include <functional>
#include <memory>

namespace {

struct PageCase
{
    const char *name;
    std::function<QWidget *()> build;
};

// The controls of `root` that a user cannot read or reach whole: text cut
// (narrower than the text needs, the widget's minimum size hint) or a
// control that reaches past the area that shows it. Content of a scroll
// area is measured against the scrolled widget, not the viewport.
QStringList cutControls(QWidget *root)
{
    QStringList cut;
    for (QWidget *w : root->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(root) || !w->isVisible())
            continue;
        const bool control = qobject_cast<QLabel *>(w) || qobject_cast<QAbstractButton *>(w)
                             || qobject_cast<QComboBox *>(w) || qobject_cast<QLineEdit *>(w);
        if (!control || qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            continue;
        const auto *label = qobject_cast<QLabel *>(w);
        if (label && label->text().isEmpty())
            continue;
        const QString name = w->metaObject()->className() + QStringLiteral(" '")
                             + (label ? label->text().left(40) : w->objectName()) + QStringLiteral("'");
        if (w->width() + 1 < w->minimumSizeHint().width() || w->height() + 1 < w->minimumSizeHint().height())
            cut.append(name + QStringLiteral(" squashed"));
        // The nearest ancestor that bounds what shows: a scrolled widget,
        // or the root.
        QWidget *bound = w->parentWidget();
        while (bound && bound != root) {
            auto *area = qobject_cast<QAbstractScrollArea *>(bound->parentWidget() ? bound->parentWidget()->parentWidget()
                                                                                   : nullptr);
            if (area && bound->parentWidget() == area->viewport())
                break;
            bound = bound->parentWidget();
        }
        if (!bound)
            bound = root;
        const QRect inBound(w->mapTo(bound, QPoint(0, 0)), w->size());
        if (!bound->rect().contains(inBound))
            cut.append(name + QStringLiteral(" outside its area"));
    }
    return cut;
}

QWidget *registered(NavigationItem item)
{
    return MainPageRegistry::createPage(item, MainPageRegistry::Context{});
}

} // namespace

// Every page of the main window starts with the kit's page header: at the
// top of the page, its title in the one title font, and no second title
// label of the page's own beside it.
TEST(PageHeaders, EveryPageStartsWithTheOneHeader)
{
    TempHome home;
    RootViews::registerMainPages();
    const std::vector<PageCase> cases = {
        {"Home", [] { return new HomeContentView(nullptr, {}); }},
        {"Inbox", [] { return registered(NavigationItem::Inbox); }},
        {"Areas", [] { return registered(NavigationItem::Areas); }},
        {"Projects", [] { return registered(NavigationItem::Projects); }},
        {"Tasks", [] { return registered(NavigationItem::Tasks); }},
        {"Delegates", [] { return registered(NavigationItem::Delegates); }},
        {"Lists", [] { return registered(NavigationItem::Lists); }},
        {"Agenda", [] { return new AgendaView; }},
        {"References", [] { return registered(NavigationItem::References); }},
        {"Archive", [] { return registered(NavigationItem::Archive); }},
        {"Focus", [] { return registered(NavigationItem::Focus); }},
    };
    std::optional<QFont> titleFont;
    for (const PageCase &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QWidget> page(c.build());
        ASSERT_TRUE(page);
        page->resize(1000, 700);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        // A page with a list and its detail (Lists and its Agenda) has a
        // header over each; one of them starts the page.
        const QList<PageHeader *> headers = page->findChildren<PageHeader *>();
        ASSERT_FALSE(headers.isEmpty());
        bool atTop = false;
        QStringList titles;
        for (PageHeader *header : headers) {
            if (!header->isVisible())
                continue;
            atTop = atTop || header->mapTo(page.get(), QPoint(0, 0)).y() == 0;
            const QFont font = header->titleLabel()->font();
            if (!titleFont)
                titleFont = font;
            EXPECT_EQ(font.pointSizeF(), titleFont->pointSizeF());
            EXPECT_EQ(font.pixelSize(), titleFont->pixelSize());
            EXPECT_EQ(font.weight(), titleFont->weight());
            EXPECT_FALSE(header->titleLabel()->text().isEmpty());
            titles.append(header->titleLabel()->text());
        }
        EXPECT_TRUE(atTop);
        for (QLabel *label : page->findChildren<QLabel *>()) {
            bool inHeader = false;
            for (QWidget *w = label; w && !inHeader; w = w->parentWidget())
                inHeader = qobject_cast<PageHeader *>(w) != nullptr;
            if (!inHeader && label->isVisible()) {
                EXPECT_FALSE(titles.contains(label->text())) << label->objectName().toStdString();
            }
        }
    }
}

// The three project sheets (new project and edit project on the projects
// screen, edit project on an area's dashboard) show one form: the same
// groups in the same order, and no field of their own beside it.
TEST(ProjectSheets, ShareOneProjectForm)
{
    TempHome home;
    AreaOption work;
    work.id = QStringLiteral("work");
    work.name = QStringLiteral("Work");
    ProjectItem item;
    item.id = item.taskId = QStringLiteral("proj-1");
    item.title = QStringLiteral("Launch site");
    item.areaId = QStringLiteral("work");
    item.properties.insert(QStringLiteral("OUTCOME"), QStringLiteral("The site is live"));
    DashboardProject dashboard;
    dashboard.id = QStringLiteral("proj-1");
    dashboard.title = QStringLiteral("Launch site");
    dashboard.areaId = QStringLiteral("work");

    CreateProjectSheet create({work});
    EditProjectSheet edit(item, {work});
    ProjectEditSheet areaEdit(dashboard);
    std::optional<QStringList> firstGroups;
    for (QDialog *sheet : std::initializer_list<QDialog *>{&create, &edit, &areaEdit}) {
        SCOPED_TRACE(sheet->objectName().toStdString());
        const QList<ProjectForm *> forms = sheet->findChildren<ProjectForm *>();
        ASSERT_EQ(forms.size(), 1);
        ProjectForm *form = forms.first();
        // Every text field and area picker of the sheet is the form's.
        for (QWidget *field : sheet->findChildren<QWidget *>()) {
            if (!qobject_cast<QLineEdit *>(field) && !qobject_cast<QPlainTextEdit *>(field)
                && !qobject_cast<QComboBox *>(field))
                continue;
            if (qobject_cast<QLineEdit *>(field) && qobject_cast<QAbstractSpinBox *>(field->parentWidget()))
                continue;
            EXPECT_TRUE(form->isAncestorOf(field)) << field->objectName().toStdString();
        }
        // The form's first two groups (details, then the area) read alike.
        QStringList groups;
        for (QGroupBox *group : form->findChildren<QGroupBox *>(Qt::FindDirectChildrenOnly))
            groups.append(group->title());
        ASSERT_GE(groups.size(), 2);
        groups = groups.mid(0, 2);
        if (!firstGroups)
            firstGroups = groups;
        EXPECT_EQ(groups, *firstGroups);
    }
    EXPECT_EQ(edit.form()->titleField()->text(), QStringLiteral("Launch site"));
    EXPECT_EQ(edit.form()->outcomeField()->toPlainText(), QStringLiteral("The site is live"));
    EXPECT_EQ(edit.form()->areaPicker()->currentData().toString(), QStringLiteral("work"));
}

// At the settings window's default size every tab shows its controls whole:
// none squashed below what its text needs, none reaching past the window.
TEST(SettingsWindow, EveryTabFitsTheDefaultSize)
{
    TempHome home;
    RootViews::registerSettingsTabs();
    SettingsView view;
    view.resize(WindowSpec::settings().contentSize);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    for (SettingsTab tab : view.tabs()) {
        SCOPED_TRACE(SettingsTabs::id(tab).toStdString());
        ASSERT_TRUE(view.selectTab(tab));
        QCoreApplication::processEvents();
        QWidget *page = view.tabWidget(tab);
        ASSERT_TRUE(page);
        EXPECT_EQ(cutControls(&view), QStringList());
    }
}


// In Danish the pages of the main window and every settings tab show no
// English text the string table has in Danish.
TEST(DanishScreens, NoEnglishTextOnThePagesOrTheSettingsTabs)
{
    TempHome home;
    const std::optional<StringTable> danish = StringTable::forLanguage(QStringLiteral("da"));
    ASSERT_TRUE(danish);
    LanguageManager::setActiveTable(*danish);
    const QSet<QString> english = englishOnly(*danish);
    RootViews::registerMainPages();
    RootViews::registerSettingsTabs();
    auto check = [&english](QWidget *root, const char *name) {
        for (const QString &text : shownTexts(root))
            EXPECT_FALSE(english.contains(text)) << name << ": " << text.toStdString();
    };
    for (NavigationItem item : {NavigationItem::Inbox, NavigationItem::Areas, NavigationItem::Projects,
                                NavigationItem::Tasks, NavigationItem::Delegates, NavigationItem::Lists,
                                NavigationItem::References, NavigationItem::Archive, NavigationItem::Focus}) {
        std::unique_ptr<QWidget> page(registered(item));
        page->resize(1000, 700);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        check(page.get(), Navigation::id(item).toUtf8().constData());
    }
    {
        HomeContentView page(nullptr, {});
        page.resize(1000, 700);
        page.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
        check(&page, "Home");
    }
    SettingsView settings;
    settings.resize(WindowSpec::settings().contentSize);
    settings.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&settings));
    for (SettingsTab tab : settings.tabs()) {
        settings.selectTab(tab);
        QCoreApplication::processEvents();
        check(&settings, SettingsTabs::id(tab).toUtf8().constData());
    }
    LanguageManager::setActiveTable(StringTable());
}
