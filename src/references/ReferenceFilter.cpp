/*
 * Narrows a list of references by project, area, type and search text, and resolves the link ids
 * of a reference to names. apply copies what passes all filters and sorts it by date; withStatus
 * can then cut that result into sections without disturbing the order. Nothing here changes its
 * input.
 */
#include "references/ReferenceFilter.h"

#include "base/L.h"

namespace {
bool containsFolded(const QString &haystack, const QString &needle)
{
    return haystack.contains(needle, Qt::CaseInsensitive);
}
} // namespace

// One hit in the title, the content or a tag is enough. The search text is matched as one piece,
// not word by word: "tax form" finds "Old Tax Forms" but not "form for tax".
bool ReferenceFilter::matchesSearch(const GTDReferenceModel &reference) const
{
    if (searchText.isEmpty())
        return true;
    if (containsFolded(reference.title, searchText))
        return true;
    if (reference.content && containsFolded(*reference.content, searchText))
        return true;
    for (const QString &tag : reference.tags) {
        if (containsFolded(tag, searchText))
            return true;
    }
    return false;
}

QList<GTDReferenceModel> ReferenceFilter::apply(const QList<GTDReferenceModel> &references) const
{
    QList<GTDReferenceModel> kept;
    for (const GTDReferenceModel &reference : references) {
        // An unset filter lets everything through. One set to an empty string is different: it
        // keeps only references whose link is empty.
        if (projectId && reference.links.projectId != *projectId)
            continue;
        if (areaId && reference.links.areaId != *areaId)
            continue;
        if (type && reference.type != *type)
            continue;
        if (!matchesSearch(reference))
            continue;
        kept.append(reference);
    }
    return GTDReferenceModel::sortedByDate(kept);
}

QList<GTDReferenceModel> ReferenceFilter::withStatus(const QList<GTDReferenceModel> &references,
                                                     GTDReferenceStatus status)
{
    QList<GTDReferenceModel> kept;
    for (const GTDReferenceModel &reference : references) {
        // The input order is kept, so a sorted list gives sorted sections.
        if (reference.status == status)
            kept.append(reference);
    }
    return kept;
}

std::optional<QString> ReferenceFilter::areaName(const GTDReferenceModel &reference, const QList<GTDAreaModel> &areas)
{
    const QString &id = reference.links.areaId;
    if (id.isEmpty() || id == QLatin1String(".."))
        return std::nullopt;
    for (const GTDAreaModel &area : areas) {
        if (area.id == id)
            return area.name;
    }
    return id;
}

std::optional<QString> ReferenceFilter::projectName(const GTDReferenceModel &reference,
                                                    const QList<GTDProjectModel> &projects)
{
    const QString &id = reference.links.projectId;
    if (id.isEmpty() || id == QLatin1String(".."))
        return std::nullopt;
    for (const GTDProjectModel &project : projects) {
        if (project.id == id)
            return project.displayTitle();
    }
    // Unlike an unknown area, an unknown project does not show its id. With a list from
    // openProjects this is also what a finished project's references show.
    return L::References::project();
}

QList<GTDProjectModel> ReferenceFilter::openProjects(const QList<GTDProjectModel> &projects)
{
    QList<GTDProjectModel> open;
    for (const GTDProjectModel &project : projects) {
        // Compared in upper case, so "Done" is left out like "DONE". An empty or unknown state
        // counts as open.
        const QString state = project.state.toUpper();
        if (state != QLatin1String("DONE") && state != QLatin1String("CANCELLED"))
            open.append(project);
    }
    return open;
}
