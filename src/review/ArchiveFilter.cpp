/*
 * Decides which archive entries a kind and a search text let through, and gives the kinds their
 * order, ids and labels. The functions share no changing state, so the page can filter on each
 * keystroke and the delegate can format dates while painting.
 */
#include "review/ArchiveFilter.h"

#include "base/L.h"
#include "data/ReplyDates.h"

#include <QRegularExpression>

const QList<ArchiveFilter> &ArchiveFilters::all()
{
    static const QList<ArchiveFilter> filters{ArchiveFilter::all, ArchiveFilter::tasks, ArchiveFilter::projects};
    return filters;
}

QString ArchiveFilters::rawValue(ArchiveFilter filter)
{
    switch (filter) {
    case ArchiveFilter::all: return QStringLiteral("all");
    case ArchiveFilter::tasks: return QStringLiteral("tasks");
    case ArchiveFilter::projects: return QStringLiteral("projects");
    }
    // Reached only by a value outside the enum; without a default case the compiler can warn when
    // a new kind is left out.
    return {};
}

QString ArchiveFilters::displayName(ArchiveFilter filter)
{
    switch (filter) {
    case ArchiveFilter::all: return L::Archive::all();
    case ArchiveFilter::tasks: return L::Archive::tasks();
    case ArchiveFilter::projects: return L::Archive::projects();
    }
    return {};
}

QList<ArchivedItem> ArchiveFilters::filteredItems(const QList<ArchivedItem> &items, ArchiveFilter filter,
                                                  const QString &searchText)
{
    QList<ArchivedItem> result;
    for (const ArchivedItem &item : items) {
        if (filter == ArchiveFilter::tasks && item.isProject())
            continue;
        if (filter == ArchiveFilter::projects && !item.isProject())
            continue;
        if (!searchText.isEmpty() && !item.title.contains(searchText, Qt::CaseInsensitive)
            && !item.area.contains(searchText, Qt::CaseInsensitive))
            continue;
        result.append(item);
    }
    return result;
}

QString ArchiveFilters::formatDate(const QString &archivedAt)
{
    // The local day counts: at UTC+2 the instant 2024-03-01T23:30:00Z becomes 2024-03-02.
    if (const auto instant = ReplyDates::parseInternetDateTime(archivedAt))
        return instant->toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd"));
    // Static, so the pattern is built once and not for each painted row. It finds 2024-03-01
    // inside "[2024-03-01 Fri]".
    static const QRegularExpression day(QStringLiteral("\\d{4}-\\d{2}-\\d{2}"));
    const QRegularExpressionMatch match = day.match(archivedAt);
    return match.hasMatch() ? match.captured(0) : archivedAt;
}
