#pragma once

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <map>
#include <memory>
#include <string>

// The fixed statements of one connection, prepared once and reused: a
// statement taken again is reset and its bindings cleared. Not locked; its
// owner lets one request at a time use it.
class PreparedStatementCache
{
public:
    explicit PreparedStatementCache(SQLite::Database &db);

    // The statement of `sql`, or null when SQLite cannot prepare it (then
    // nothing is stored and the next call tries again).
    SQLite::Statement *get(const std::string &sql);

private:
    SQLite::Database &m_db;
    std::map<std::string, std::unique_ptr<SQLite::Statement>> m_statements;
};
