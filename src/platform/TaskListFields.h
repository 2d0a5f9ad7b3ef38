#pragma once

#include <QStringList>

// The members of halvornd's task list that Tarsel's shared task list asks
// for in the compact form (`gtd tasks` with `fields`), in the order asked.
// Known to both sides so that halvornd can write the rows of this list
// ahead of the first request, right after its first scan.
class TaskListFields
{
public:
    static const QStringList &names();
};
