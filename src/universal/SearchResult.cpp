/*
 * Derives how a hit looks in the list, its icon, colour and preview text, from its type and
 * metadata. Nothing is stored: each call reads the metadata again, so the answers follow the
 * values the hit holds at that moment. An entry that is missing or has an unexpected type is
 * treated as empty, never as an error.
 */
#include "universal/SearchResult.h"

#include "base/L.h"
#include "kit/Theme.h"

namespace {
// A state that is missing or not a text comes back empty, which matches none of the named states,
// so the callers use their plain task icon and colour.
QString stateOf(const SearchResult &result)
{
    const QVariant state = result.metadata.value(QStringLiteral("state"));
    return state.typeId() == QMetaType::QString ? state.toString() : QString();
}

QString metadataText(const SearchResult &result, const char *key)
{
    const QVariant value = result.metadata.value(QLatin1String(key));
    return value.typeId() == QMetaType::QString ? value.toString() : QString();
}
} // namespace

QString SearchResult::icon() const
{
    switch (type) {
    case SearchResultType::task: {
        const QString state = stateOf(*this);
        if (state == QLatin1String("NEXT"))
            return QStringLiteral("bolt.circle");
        if (state == QLatin1String("WAITING"))
            return QStringLiteral("clock");
        if (state == QLatin1String("SOMEDAY"))
            return QStringLiteral("cloud");
        return QStringLiteral("circle");
    }
    case SearchResultType::project: return QStringLiteral("folder");
    case SearchResultType::area: return QStringLiteral("square.stack.3d.up");
    case SearchResultType::checklist: return QStringLiteral("checklist");
    case SearchResultType::delegate: return QStringLiteral("person");
    case SearchResultType::action: return QStringLiteral("bolt.fill");
    }
    // Reached only when the type holds a value outside the listed kinds; such a hit looks like a
    // plain task.
    return QStringLiteral("circle");
}

// Tells the same task states apart as icon does, so a state added to one needs a branch in the
// other to keep symbol and colour in step.
QColor SearchResult::iconColor(const Theme &theme) const
{
    switch (type) {
    case SearchResultType::task: {
        const QString state = stateOf(*this);
        if (state == QLatin1String("NEXT"))
            return theme.gtdNext();
        if (state == QLatin1String("WAITING"))
            return theme.gtdWaiting();
        if (state == QLatin1String("SOMEDAY"))
            return theme.gtdSomeday();
        return theme.gtdTodo();
    }
    case SearchResultType::project: return theme.gtdProject();
    case SearchResultType::area: return theme.accent();
    case SearchResultType::checklist: return theme.statusDueSoon();
    case SearchResultType::delegate: return theme.statusOverdue();
    case SearchResultType::action: return theme.gtdNext();
    }
    return theme.gtdTodo();
}

QString SearchResult::preview() const
{
    // Each kind reads its own key, and a hit without that entry gives an empty text. Checklists
    // differ: they show a count, even when it is 0.
    switch (type) {
    case SearchResultType::task: return metadataText(*this, "notes");
    case SearchResultType::project: return metadataText(*this, "outcome");
    case SearchResultType::area:
    case SearchResultType::action: return metadataText(*this, "description");
    case SearchResultType::delegate: return metadataText(*this, "email");
    case SearchResultType::checklist: {
        const QVariant steps = metadata.value(QStringLiteral("steps"));
        qsizetype count = 0;
        // The type must be exactly a list of variants; a string list, for example, is not
        // converted and counts as 0.
        if (steps.typeId() == QMetaType::QVariantList) {
            const QVariantList list = steps.toList();
            bool allDictionaries = true;
            // One step that is not a dictionary voids the whole list: two dictionaries and a text
            // count as 0 steps, not 2.
            for (const QVariant &step : list)
                allDictionaries = allDictionaries && step.typeId() == QMetaType::QVariantMap;
            count = allDictionaries ? list.size() : 0;
        }
        return L::UniversalWindow::stepCount(count);
    }
    }
    return QString();
}
