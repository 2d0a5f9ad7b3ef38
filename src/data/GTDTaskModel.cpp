/*
 * Builds a task record from a JSON object by way of a TaskRow, and hands a smaller copy of it to
 * the shared rows. All fallbacks are settled in fromRow, so both ways of building a task give the
 * same defaults. Compile-time member counts tie the two field-by-field copies to the structs they
 * read and fill.
 */
#include "data/GTDTaskModel.h"

#include "data/MemberCount.h"
#include "data/NewRecordId.h"
#include "data/ReplyDates.h"
#include "data/ReplyFocus.h"

GTDTaskModel GTDTaskModel::fromJson(const QJsonObject &object)
{
    return fromRow(TaskRow::fromJson(object));
}

GTDTaskModel GTDTaskModel::fromRow(const TaskRow &row)
{
    static_assert(MemberCount::of<GTDTaskModel>() == 23, "a new member of GTDTaskModel: fill it here");
    // The members of the row this reading was written against: a new one
    // fails here until it is carried or left out on purpose (and the table
    // test of this record says which).
    static_assert(TaskRow::replyMemberCount() == 32, "a new member of TaskRow: decide whether this record carries it");
    GTDTaskModel t;
    // A row with only a task id "T1" gets "T1" for both ids; with neither, id is newly made and
    // taskId stays empty.
    t.id = row.id ? *row.id : row.taskId ? *row.taskId : NewRecordId::make();
    t.taskId = row.taskId ? *row.taskId : row.id.value_or(QString());
    t.title = row.title.value_or(QString());
    t.state = row.state.value_or(QStringLiteral("TODO"));
    t.areaId = row.areaId ? *row.areaId : row.area.value_or(QString());
    t.areaName = row.areaName;
    t.projectId = row.projectId.value_or(QString());
    t.projectName = row.projectName;
    t.file = row.file.value_or(QString());
    t.line = row.line.value_or(1);
    t.isFocus = ReplyFocus::isFocus(row.focus, row.isFocus);
    t.tags = row.tags;
    t.waitingFor = row.waitingFor;
    t.outcome = row.outcome;
    t.description = row.description;
    t.body = row.body;
    t.links = row.links ? row.links : row.property(QStringLiteral("LINKS"));
    t.effort = row.effort();
    t.scheduled = ReplyDates::lenient(row.scheduled);
    t.deadline = ReplyDates::lenient(row.deadline);
    t.createdAt = ReplyDates::iso(row.createdAt);
    // The choice is made before parsing, so a completedAt text that cannot be read does not fall
    // back to closed.
    t.completedAt = ReplyDates::lenient(row.completedAt ? row.completedAt : row.closed);
    // An explicit false wins even when the drawer holds RECUR.
    if (row.recurring)
        t.isRecurring = *row.recurring;
    else
        t.isRecurring = row.propertyDrawer().contains(QStringLiteral("RECUR"));
    return t;
}

GTDTaskRowDataProtocol GTDTaskModel::rowData() const
{
    static_assert(MemberCount::of<GTDTaskRowDataProtocol>() == 12,
                  "a new member of GTDTaskRowDataProtocol: fill it here");
    // Values are matched by position, so they must follow the struct's declaration order; swapping
    // areaId and projectId would still compile.
    return GTDTaskRowDataProtocol{id,     title,    state,     isFocus,     deadline,    file,
                                  line,   areaId,   projectId, projectName, areaName,    isRecurring};
}
