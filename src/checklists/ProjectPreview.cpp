/*
 * Turns the JSON of a project preview into plain lists. ProjectPreview::fromJson walks the object
 * and hands each task to PreviewTask::fromJson; a would_create or would_skip that is missing or
 * not an object leaves its list empty.
 */
#include "checklists/ProjectPreview.h"

#include "checklists/ChecklistJson.h"

#include <QHashFunctions>

ProjectPreview::PreviewTask ProjectPreview::PreviewTask::fromJson(const QJsonObject &object)
{
    using namespace ChecklistJson;
    return PreviewTask{idOrNew(object), text(object, QStringLiteral("title")),
                       integer(object, QStringLiteral("level"), 2), flag(object, QStringLiteral("has_outcomes"))};
}

ProjectPreview ProjectPreview::fromJson(const QJsonObject &object)
{
    using namespace ChecklistJson;
    ProjectPreview preview;
    const QJsonValue create = object.value(QStringLiteral("would_create"));
    if (create.isObject())
        for (const QJsonObject &task : objectList(create.toObject(), QStringLiteral("tasks")))
            preview.wouldCreate.append(PreviewTask::fromJson(task));
    const QJsonValue skip = object.value(QStringLiteral("would_skip"));
    if (skip.isObject())
        preview.wouldSkip = textList(skip.toObject(), QStringLiteral("items"));
    for (const QJsonObject &branch : objectList(object, QStringLiteral("available_branches")))
        preview.availableBranches.append(ChecklistBranch::fromJson(branch));
    return preview;
}

size_t qHash(const ProjectPreview::PreviewTask &t, size_t seed)
{
    // The hash takes the same four fields that the defaulted operator== compares. A field added to
    // the struct joins the comparison by itself, but has to be added here by hand.
    return qHashMulti(seed, t.id, t.title, t.level, t.hasOutcomes);
}
