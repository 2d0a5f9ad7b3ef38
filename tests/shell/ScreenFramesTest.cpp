#include "home/HomeContentView.h"
#include "home/MainPageRegistry.h"
#include "kit/PageHeader.h"
#include "review/AgendaView.h"
#include "shell/RootViews.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

struct PageCase
{
    const char *name;
    std::function<QWidget *()> build;
};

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
            if (!inHeader && label->isVisible())
                EXPECT_FALSE(titles.contains(label->text())) << label->objectName().toStdString();
        }
    }
}

