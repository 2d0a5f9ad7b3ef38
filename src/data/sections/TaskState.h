#pragma once

#include <QList>
#include <QString>

#include <optional>

// The GTD state of an entry of the sections panel, kept as its org keyword.
// There is no finished state: a DONE entry is told apart only by the list
// that holds it.
enum class TaskState { next, todo, waiting, someday, project };

namespace TaskStates {

// "NEXT", "TODO", "WAITING", "SOMEDAY", "PROJECT".
QString rawValue(TaskState state);
// The state with exactly this keyword; nothing for any other text.
std::optional<TaskState> fromRawValue(const QString &keyword);
// The state with this keyword, todo for every other keyword (DONE, CALL, …).
TaskState fromKeyword(const QString &keyword);
// next, todo, waiting, someday, project.
QList<TaskState> all();

} // namespace TaskStates
