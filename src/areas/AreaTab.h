#pragma once

#include <QHashFunctions>
#include <QList>
#include <QString>

#include <optional>

// The tabs of an area's dashboard, in case order.
enum class AreaTab { overview, calendar, projects, tasks, references, delegates };

class AreaTabs
{
public:
    static constexpr const char *selectedTabKey = "areas.selectedTab";
    static constexpr const char *tabOrderKey = "areas.tabOrder";

    static QList<AreaTab> all();
    // "Overview", "Calendar", … — the tab's title and its stored name.
    static QString rawValue(AreaTab tab);
    // The tab's label in the interface language.
    static QString title(AreaTab tab);
    static QString symbolName(AreaTab tab);
    // The glyph drawn: the tab's symbol, else a near one the kit has.
    static QStringList symbolCandidates(AreaTab tab);
    // Exact, case-sensitive match of a raw value.
    static std::optional<AreaTab> fromRawValue(const QString &raw);
    static QString defaultOrder();

    // The stored order read leniently: pieces split at commas, empty ones
    // dropped, each capitalised and matched to a tab (others dropped, a tab
    // named twice kept once), then every missing tab in case order.
    static QList<AreaTab> ordered(const QString &stored);
    // The stored text after dragging `from` onto `to`: the dragged tab takes
    // the target's place (after it when dragged rightwards, else before).
    // Nothing when either is missing or they are the same.
    static std::optional<QString> moved(const QString &stored, AreaTab from, AreaTab to);
    static QString joined(const QList<AreaTab> &tabs);

    // The stored selected tab; overview when nothing or an unknown name is stored.
    static AreaTab selected(const std::optional<QString> &stored);
};

inline size_t qHash(AreaTab tab, size_t seed = 0)
{
    return ::qHash(int(tab), seed);
}
