/*
 * Keeps one page factory per destination in a table shared by the whole process, and makes a new
 * page on each request.
 */
#include "home/MainPageRegistry.h"

#include "home/HomeContentView.h"
#include "home/PageTitleView.h"

#include <QHash>

namespace {
QHash<int, MainPageRegistry::Factory> &pageFactories()
{
    // Built on first use, so registering does not depend on the order in which statics are
    // initialised.
    static QHash<int, MainPageRegistry::Factory> factories;
    return factories;
}
} // namespace

void MainPageRegistry::setFactory(NavigationItem item, Factory factory)
{
    pageFactories().insert(int(item), std::move(factory));
}

void MainPageRegistry::clearFactory(NavigationItem item)
{
    pageFactories().remove(int(item));
}

bool MainPageRegistry::hasFactory(NavigationItem item)
{
    return pageFactories().contains(int(item));
}

QWidget *MainPageRegistry::createPage(NavigationItem item, const Context &context)
{
    QWidget *page = nullptr;
    // A registered factory comes before the built-in home page; an empty one counts as none.
    if (const auto it = pageFactories().constFind(int(item)); it != pageFactories().cend() && *it)
        page = (*it)(context);
    else if (item == NavigationItem::Home)
        page = new HomeContentView(context.appState, context.navigate);
    // Also catches a factory that returned null.
    if (!page)
        page = new PageTitleView(Navigation::title(item));
    page->setObjectName(QStringLiteral("page:") + Navigation::id(item));
    return page;
}
