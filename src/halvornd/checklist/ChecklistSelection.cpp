/*
 * Walks the template's items once in file order, sorting them into those kept as tasks and those
 * left out. The ids left out are remembered, so a sub-item that follows its parent falls with it.
 * Kept entries point into the template, which must therefore outlive the selection.
 */
#include "halvornd/checklist/ChecklistSelection.h"

#include <QSet>

ChecklistSelection::ChecklistSelection(const ChecklistTemplate &tmpl, bool initialOnly, const QStringList &branches,
                                       bool includeOptional)
{
    auto branchChosen = [&](const QString &id) { return !initialOnly && branches.contains(id); };
    int base = 0; // level of the top items outside branches
    for (const auto &i : tmpl.items)
        if (i.branchId.isEmpty() && (base == 0 || i.level < base))
            base = i.level;
    QSet<QString> left;
    int previous = 0;
    for (const auto &i : tmpl.items) {
        if (!i.parentId.isEmpty() && left.contains(i.parentId)) {
            left.insert(i.id);
            continue;
        }
        const ChecklistTemplate::Branch *branch = i.branchId.isEmpty() ? nullptr : tmpl.branch(i.branchId);
        if (branch && !branchChosen(branch->id)) {
            left.insert(i.id);
            continue;
        }
        if (!i.enabled || (i.optional && !includeOptional)) {
            left.insert(i.id);
            m_skipped << i.title;
            continue;
        }
        int level = branch ? i.level - branch->level : i.level - base + 1;
        // An item may be at most one level deeper than the kept item before it: with base 2, a
        // level 4 item right after a kept level 2 item gets 3, cut to 2.
        level = qBound(1, level, previous + 1);
        previous = level;
        m_chosen.append(Chosen{&i, level});
    }
    for (const auto &b : tmpl.branches)
        if (!branchChosen(b.id))
            m_skipped << b.title;
}
