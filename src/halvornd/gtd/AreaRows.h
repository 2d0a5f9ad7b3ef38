#pragma once

#include "halvornd/gtd/CompactTaskRows.h"
#include "halvornd/gtd/TaskViews.h"
#include "halvornd/store/GtdModel.h"

#include <QByteArray>
#include <QString>

// The rows of `gtd tasks` and `gtd projects` asked for one area
// (`area_id`): the entries whose effective area it is, and the members of
// the area's projects wherever their own area lies. A screen that shows one
// area reads its part of the lists only; the rows are those of the whole
// lists, in the same order.
class AreaRows
{
public:
    AreaRows(const GtdModel &model, QString areaId);

    // The entry's area is the one asked for, or it belongs to a project of it.
    bool holds(GtdModel::Ref ref) const;
    // Whole success replies.
    QByteArray tasksReply(const TaskViews &views) const;
    QByteArray projectsReply(const TaskViews &views) const;
    // The same rows in the compact form of `rows` (CompactTaskRows), which
    // also says whether they are the task list's or the projects list's.
    QByteArray compactReply(const CompactTaskRows &rows, const QByteArray &fieldsJson, bool projects) const;

private:
    const GtdModel &m_model;
    QString m_areaId;
};
