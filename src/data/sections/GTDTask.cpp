/*
 * Builds panel entries from index rows and defines their equality and hash. Both cover the same
 * fifteen fields, so equal entries hash alike, as QSet and QHash require; a new field has to go
 * into fromRow(), operator== and qHash() together. Because the id takes part, a record equals its
 * own copies but not a second reading of the same entry.
 */
#include "data/sections/GTDTask.h"

#include "data/MemberCount.h"
#include "data/sections/DBTask.h"
#include "data/sections/IndexDateText.h"

#include <QHashFunctions>

namespace {

template<typename T>
size_t hashOptional(const std::optional<T> &value, size_t seed)
{
    // An absent value hashes like the number 0. A clash with a present value does no harm, since
    // equality still tells them apart.
    return value ? qHash(*value, seed) : qHash(0, seed);
}

} // namespace

GTDTask GTDTask::fromRow(const DBTask &row)
{
    // Stops the build when a member is added. Fourteen of the fifteen are assigned below; the id
    // comes from its default initializer.
    static_assert(MemberCount::of<GTDTask>() == 15, "a new member of GTDTask: fill it here");
    static_assert(MemberCount::of<DBTask>() == 26, "a new member of DBTask: decide whether GTDTask carries it");
    GTDTask task;
    task.taskId = row.taskId;
    task.title = row.title;
    task.state = TaskStates::fromKeyword(row.state);
    task.filePath = row.file;
    task.lineNumber = int(row.line);
    task.deadline = IndexDateText::parse(row.deadline);
    task.scheduled = IndexDateText::parse(row.scheduled);
    task.tags = row.tags;
    task.project = row.project;
    task.projectId = row.projectId;
    task.areaId = row.areaId;
    task.createdAt = IndexDateText::parse(row.createdAt);
    task.updatedAt = IndexDateText::parse(row.updatedAt);
    task.reviewedAt = IndexDateText::parse(row.reviewedAt);
    return task;
}

bool GTDTask::operator==(const GTDTask &other) const
{
    // The id is compared first, so separately built records are told apart without comparing their
    // strings.
    return id == other.id && taskId == other.taskId && title == other.title && state == other.state
        && filePath == other.filePath && lineNumber == other.lineNumber && deadline == other.deadline
        && scheduled == other.scheduled && tags == other.tags && project == other.project
        && projectId == other.projectId && areaId == other.areaId && createdAt == other.createdAt
        && updatedAt == other.updatedAt && reviewedAt == other.reviewedAt;
}

size_t qHash(const GTDTask &task, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, qHash(task.id));
    seed = combine(seed, qHash(task.taskId));
    seed = combine(seed, qHash(task.title));
    seed = combine(seed, qHash(static_cast<int>(task.state)));
    seed = combine(seed, qHash(task.filePath));
    seed = combine(seed, qHash(task.lineNumber));
    // The optional fields are hashed with seed 0 because combine() already mixes in the running
    // seed.
    seed = combine(seed, hashOptional(task.deadline, 0));
    seed = combine(seed, hashOptional(task.scheduled, 0));
    seed = combine(seed, qHashRange(task.tags.begin(), task.tags.end()));
    seed = combine(seed, hashOptional(task.project, 0));
    seed = combine(seed, hashOptional(task.projectId, 0));
    seed = combine(seed, hashOptional(task.areaId, 0));
    seed = combine(seed, hashOptional(task.createdAt, 0));
    seed = combine(seed, hashOptional(task.updatedAt, 0));
    seed = combine(seed, hashOptional(task.reviewedAt, 0));
    return seed;
}
