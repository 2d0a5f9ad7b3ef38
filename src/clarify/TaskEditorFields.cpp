/*
 * Starts the editor's form from a loaded task and decides whether an edited repetition counts as a
 * change.
 */
#include "clarify/TaskEditorFields.h"

TaskEditorFields TaskEditorFields::fromTask(const UniversalTaskItem &task, const std::optional<QString> &effort)
{
    TaskEditorFields f;
    f.title = task.title;
    f.description = task.description;
    f.state = task.state;
    f.waitingFor = task.waitingFor;
    f.projectId = task.projectId;
    f.selectedAreaId = task.areaId;
    f.isFocus = task.isFocus;
    f.hasScheduled = task.scheduled.has_value();
    // Without a scheduled date the field keeps its default, today, and hasScheduled alone says
    // that it does not count.
    if (task.scheduled)
        f.scheduled = UniversalTaskItem::localDay(*task.scheduled);
    f.hasDeadline = task.deadline.has_value();
    if (task.deadline)
        f.deadline = UniversalTaskItem::localDay(*task.deadline);
    f.effort = effort;
    for (const QString &tag : task.tags) {
        // Tags "a", "b", "a" become "a", "b": the first place of each is kept.
        if (!f.selectedTags.contains(tag))
            f.selectedTags.append(tag);
    }
    return f;
}

std::optional<QMap<QString, QString>> TaskEditorFields::recurrenceChange(const RepeatSettings &loaded,
                                                                         const RepeatSettings &edited)
{
    // Two repetitions that are both off count as equal whatever their other fields hold.
    if (loaded.enabled == edited.enabled && (!edited.enabled || loaded.toProperties() == edited.toProperties()))
        return std::nullopt;
    return edited.toProperties();
}
