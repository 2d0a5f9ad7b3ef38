#pragma once

#include "halvornd/checklist/ChecklistFolder.h"
#include "halvornd/checklist/ChecklistProjects.h"
#include "halvornd/checklist/ChecklistSessions.h"
#include "halvornd/checklist/ChecklistValues.h"
#include "halvornd/store/EntryWriter.h"

#include <QJsonArray>
#include <QJsonObject>

class Dispatcher;
class GtdChanges;
class GtdStore;
class Params;

// The checklist module: templates under `<root>/Checklists`, their runs,
// and conversions between checklists and projects. Wherever a parameter
// names a checklist (`id` or `checklist_id`), its checklist_id and its slug
// are both accepted.
class ChecklistModule
{
public:
    // `dispatcher` also runs the read requests of dynamic items.
    ChecklistModule(GtdStore &store, GtdChanges &changes, Dispatcher &dispatcher);
    void registerIn(Dispatcher &dispatcher);

    QJsonArray templates(const Params &p) const;
    QJsonObject get(const Params &p) const;
    QJsonObject archive(const Params &p);
    QJsonObject remove(const Params &p);
    QJsonArray history(const Params &p) const;

    static int wholeNumber(const Params &p, const QString &name, int fallback);

private:
    EntryWriter m_writer;
    ChecklistFolder m_folder;
    ChecklistValues m_values;
    ChecklistSessions m_sessions;
    ChecklistProjects m_projects;
};
