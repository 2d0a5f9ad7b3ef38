#pragma once

#include "halvornd/checklist/ChecklistTemplate.h"

#include <QList>
#include <QString>
#include <QStringList>

// Which items of a checklist become tasks of a project: the items outside
// branches, plus the items of the chosen branches unless only the initial
// items are wanted; disabled items never, optional ones only when asked. An
// item left out takes its sub-items with it. Levels are relative to the
// project (1 = a direct child); a branch's items are promoted by the
// branch's own level.
class ChecklistSelection
{
public:
    struct Chosen
    {
        const ChecklistTemplate::Item *item = nullptr;
        int level = 1;
    };

    ChecklistSelection(const ChecklistTemplate &tmpl, bool initialOnly, const QStringList &branches,
                       bool includeOptional);

    const QList<Chosen> &chosen() const { return m_chosen; }
    // Titles of the optional and disabled items left out, then of the branches not chosen.
    const QStringList &skipped() const { return m_skipped; }

private:
    QList<Chosen> m_chosen;
    QStringList m_skipped;
};
