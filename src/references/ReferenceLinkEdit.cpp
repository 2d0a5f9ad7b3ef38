/*
 * Each function copies the reference's links, changes one field and returns the copy; the
 * reference itself stays as it was, so the caller has to store the result. An empty id counts as
 * no link in ReferenceFilter.
 */
#include "references/ReferenceLinkEdit.h"

GTDReferenceLinks ReferenceLinkEdit::withArea(const GTDReferenceModel &reference, const QString &areaId)
{
    GTDReferenceLinks links = reference.links;
    links.areaId = areaId;
    return links;
}

GTDReferenceLinks ReferenceLinkEdit::withProject(const GTDReferenceModel &reference, const QString &projectId)
{
    GTDReferenceLinks links = reference.links;
    links.projectId = projectId;
    return links;
}

GTDReferenceLinks ReferenceLinkEdit::withTask(const GTDReferenceModel &reference, const QString &taskId)
{
    GTDReferenceLinks links = reference.links;
    // Linking "b" to "a, b" changes nothing; linking "c" gives "a, b, c".
    if (!links.taskIds.contains(taskId))
        links.taskIds.append(taskId);
    return links;
}

GTDReferenceLinks ReferenceLinkEdit::withoutTasks(const GTDReferenceModel &reference)
{
    GTDReferenceLinks links = reference.links;
    links.taskIds.clear();
    return links;
}
