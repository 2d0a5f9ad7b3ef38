#pragma once

#include "data/GTDReferenceModel.h"

// The links a reference gets from one link or unlink action: each action
// changes one of the three links and keeps the other two.
class ReferenceLinkEdit
{
public:
    static GTDReferenceLinks withArea(const GTDReferenceModel &reference, const QString &areaId);
    static GTDReferenceLinks withProject(const GTDReferenceModel &reference, const QString &projectId);
    // The task is added unless it is linked already.
    static GTDReferenceLinks withTask(const GTDReferenceModel &reference, const QString &taskId);
    static GTDReferenceLinks withoutTasks(const GTDReferenceModel &reference);
};
