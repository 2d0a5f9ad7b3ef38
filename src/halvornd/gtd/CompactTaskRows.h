#pragma once

#include "halvornd/gtd/TaskViews.h"
#include "halvornd/store/GtdModel.h"

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// The task list in its compact form, for readers that need only some members
// of each task object and the list at full size:
//   {"fields":["task_id","title",...],"rows":[["id-1","Call Bob",...],...]}
// Each row holds the asked members of one task object, in the asked order,
// with the values the task object has; `description` is null where the task
// object leaves it out. A field "properties.NAME" is that member of the
// object's `properties` (null when the drawer has none); "properties" is the
// whole object. The projects list takes the same fields for its project
// headings, and the project object's counts and health besides
// ("task_count", "next_count", "waiting_count", "health"; null in the task
// list, whose objects have none).
class CompactTaskRows
{
public:
    enum class Field {
        TaskId, Id, Title, State, Priority, Level, File, Line, Description, Body, Outcome, WaitingFor,
        Links, Effort, Tags, AllTags, Focus, IsFocus, IsDone, ProjectId, Project, ProjectName, AreaId, Area,
        AreaName, ParentId, Scheduled, Deadline, ScheduledDate, DeadlineDate, ScheduledHasTime,
        DeadlineHasTime, CreatedAt, CompletedAt, Closed, UpdatedAt, Recurring, Workspace, Reminder, Property,
        Properties, TaskCount, NextCount, WaitingCount, Health
    };
    struct Column
    {
        Field field;
        QString property; // the drawer key of a Property column
        bool operator==(const Column &other) const = default;
    };

    // The field list of a request's `fields` parameter: a non-empty array of
    // member names of the task object or of the project object's counts and
    // health. Throws RequestError for anything else.
    static QList<Column> fieldsOf(const QJsonValue &param);
    // The fields as the reply's "fields" array, also the key under which
    // rows written for them are kept.
    static QByteArray fieldsJson(const QList<Column> &fields);

    CompactTaskRows(const GtdModel &model, QList<Column> fields, bool projectsOnly = false);

    // The rows of one file (of its project headings only, for the projects
    // list), comma-separated, without brackets ("" for none).
    QByteArray fileRows(int fileIndex) const;
    void writeRow(QByteArray &out, GtdModel::Ref ref) const;
    // Whether the rows depend only on what TaskViews::fileRowsKey covers, so
    // that a file's rows can be kept until it changes: not so for project
    // counts and health, which read other files' entries and the day.
    bool rowsKeepable() const;

private:
    void writeField(QByteArray &out, const Column &column, GtdModel::Ref ref) const;
    // The dates of the task object, and the project object's counts and health.
    void writeDateField(QByteArray &out, Field field, const TaskEntry &e, GtdModel::Ref ref) const;
    void writeProjectMember(QByteArray &out, Field field, const TaskEntry &e, GtdModel::Ref ref) const;

    const GtdModel &m_model;
    std::optional<TaskViews> m_views; // for the project counts and health
    QList<Column> m_fields;
    bool m_projectsOnly = false;
};
