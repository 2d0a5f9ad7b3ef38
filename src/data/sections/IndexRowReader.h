#pragma once

#include "data/TaskRow.h"

namespace SQLite {
class Statement;
}

// Reads a row of halvornd's index table `tasks` into a TaskRow, by the
// columns TaskRow::members() names: a NULL column leaves its member absent,
// members without a column stay absent. Columns beyond those are ignored.
class IndexRowReader
{
public:
    // The statement's current row. Throws SQLite::Exception when one of the
    // named columns is missing, which fails the whole statement.
    static TaskRow read(const SQLite::Statement &row);
};
