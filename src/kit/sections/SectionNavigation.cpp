/*
 * Moves a SelectionState's selected section and row within a Sections snapshot of order, expanded
 * set and task counts. The snapshot is taken by Sections::of(), so it must be taken anew after the
 * store changes. Row moves step inside the selected section and hand over to the section moves at
 * its edges; those look the section up in navigable(). A move with no target leaves the selection
 * as it was.
 */
#include "kit/sections/SectionNavigation.h"

#include "data/sections/GTDStore.h"
#include "kit/sections/SelectionState.h"

SectionNavigation::Sections SectionNavigation::Sections::of(const GTDStore &store)
{
    Sections s;
    s.order = store.sectionOrder();
    s.expanded = store.expandedSections();
    for (SectionType section : SectionTypes::all())
        s.counts.insert(section, int(store.tasks(section).size()));
    return s;
}

QList<SectionType> SectionNavigation::navigable(const Sections &sections)
{
    // The count test guarantees at least one row, so the callers may select row 0 or count - 1
    // without another check.
    QList<SectionType> list;
    for (SectionType section : sections.order)
        if (sections.count(section) > 0 && sections.expanded.contains(section))
            list << section;
    return list;
}

void SectionNavigation::navigateDown(SelectionState &selection, const Sections &sections)
{
    const auto selected = selection.selectedSection();
    if (!selected) {
        const QList<SectionType> list = navigable(sections);
        if (!list.isEmpty())
            selection.select(list.first(), 0);
        return;
    }
    // With 3 tasks the rows are 0 to 2, so Down on row 2 goes on to the next section. An emptied
    // section gives -1 as the limit and also moves on.
    if (selection.selectedIndex() >= sections.count(*selected) - 1)
        navigateNextSection(selection, sections);
    else
        selection.setSelectedIndex(selection.selectedIndex() + 1);
}

void SectionNavigation::navigateUp(SelectionState &selection, const Sections &sections)
{
    if (!selection.selectedSection())
        return;
    if (selection.selectedIndex() <= 0)
        navigatePrevSection(selection, sections);
    else
        selection.setSelectedIndex(selection.selectedIndex() - 1);
}

void SectionNavigation::navigateNextSection(SelectionState &selection, const Sections &sections)
{
    const QList<SectionType> list = navigable(sections);
    if (list.isEmpty())
        return;
    const auto selected = selection.selectedSection();
    if (!selected) {
        selection.select(list.first(), 0);
        return;
    }
    const qsizetype p = list.indexOf(*selected);
    // indexOf() gives -1 for a folded or empty section, which must not count as the place before
    // the first one.
    if (p >= 0 && p + 1 < list.size())
        selection.select(list.at(p + 1), 0);
}

void SectionNavigation::navigatePrevSection(SelectionState &selection, const Sections &sections)
{
    const QList<SectionType> list = navigable(sections);
    const auto selected = selection.selectedSection();
    if (list.isEmpty() || !selected)
        return;
    const qsizetype p = list.indexOf(*selected);
    // Moving back lands on the last row, so repeated Up walks the tasks without a jump: a section
    // of 4 is entered at row 3.
    if (p > 0)
        selection.select(list.at(p - 1), sections.count(list.at(p - 1)) - 1);
}

void SectionNavigation::jumpToTop(SelectionState &selection, const Sections &sections)
{
    const QList<SectionType> list = navigable(sections);
    if (!list.isEmpty())
        selection.select(list.first(), 0);
}

void SectionNavigation::jumpToBottom(SelectionState &selection, const Sections &sections)
{
    const QList<SectionType> list = navigable(sections);
    if (!list.isEmpty())
        selection.select(list.last(), sections.count(list.last()) - 1);
}

bool SectionNavigation::hasActiveTask(const SelectionState &selection, const Sections &sections)
{
    const auto selected = selection.selectedSection();
    return selected && selection.selectedIndex() >= 0 && selection.selectedIndex() < sections.count(*selected);
}
