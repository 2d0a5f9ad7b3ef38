#pragma once

#include "data/TaskItem.h"

#include <QJsonArray>
#include <QList>

#include <optional>

// The task records of one "tasks" reply, built once and shared by every
// screen that reads the same reply (the home page and the task list each
// asked for 100,000 records of the same list at start). The last list built
// is kept with its reply: a call with that reply, or with one equal to it,
// gets the same records back (an implicitly shared list, copied only by a
// caller that changes it). Any thread may call.
class SharedTaskItems
{
public:
    static QList<TaskItem> of(const QJsonArray &rows);

    // The records of halvornd's task list, kept for as long as the program
    // runs and brought up to date on each call: halvornd is told the stamp
    // of each file's rows the kept list holds and sends only the rows of the
    // files that changed (TaskListReader::request(known)), so a call after
    // no change reads no rows and one after an edit reads that file's. One
    // read at a time: a call that finds a read on its way, started since the
    // last write through GTDOps emptied the cached task list, waits for it
    // and shares its records. Nothing when halvornd did not answer.
    static std::optional<QList<TaskItem>> load();

    // What the reads did (tests).
    struct Stats
    {
        quint64 reads = 0;          // reads whose list was kept
        qsizetype lastRowsRead = 0; // rows the last kept read was sent
        quint64 rowsRead = 0;       // rows the kept reads were sent in all
        bool lastUnchanged = false; // whether it kept the list as it was
    };
    static Stats stats();
    // Forgets the kept lists (tests).
    static void clear();
};
