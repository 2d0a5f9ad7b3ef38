#pragma once

#include "home/HomeInboxSource.h"

#include <QList>
#include <QStringList>

#include <functional>

// Where the home page gets the user's enabled inbox sources and hands back a
// new order. The inbox sources store plugs itself in here at start-up
// (setProvider); until one is set the home page shows the GTD inbox alone.
// enabledSources may be called from a background thread.
class HomeInboxSources
{
public:
    struct Provider
    {
        std::function<QList<HomeInboxSource>()> enabledSources;
        std::function<void(const QStringList &ids)> reorderSources;
    };

    static void setProvider(Provider provider);
    static void resetProvider();

    static QList<HomeInboxSource> enabledSources();
    static void reorderSources(const QStringList &ids);

    // The new order after dragging `from` onto `to` (the moved source takes
    // the target's place); nothing when either id is not an enabled source.
    static std::optional<QStringList> reorderedIds(const QStringList &ids, const QString &from, const QString &to);
};
