#pragma once

#include "halvornd/store/GtdModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

class ChecklistFolder;
class EntryWriter;
class GtdChanges;
class GtdStore;
class Params;

// Checklists and projects: a template made from a project's tasks, a
// project made from a checklist (created by the gtd module's own create,
// then given its tasks), the preview of that, and the projects worth
// turning into checklists.
class ChecklistProjects
{
public:
    ChecklistProjects(GtdStore &store, ChecklistFolder &folder, EntryWriter &writer, GtdChanges &changes)
        : m_store(store), m_folder(folder), m_writer(writer), m_changes(changes) {}

    QJsonObject fromProject(const Params &p);
    QJsonObject previewProject(const Params &p) const;
    QJsonObject toProject(const Params &p);
    QJsonArray listConvertible(int minTasks) const;

    // The tasks of a project with their level below it (1 = direct child):
    // an open project's members; for a finished project (a done heading
    // with a statistics cookie) the task headings of its subtree.
    static QList<QPair<GtdModel::Ref, int>> projectTasks(const GtdModel &model, GtdModel::Ref project);
    static bool isProjectLike(const GtdModel &model, GtdModel::Ref ref);

private:
    GtdStore &m_store;
    ChecklistFolder &m_folder;
    EntryWriter &m_writer;
    GtdChanges &m_changes;
};
