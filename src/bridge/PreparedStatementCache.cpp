/*
 * Hands out prepared statements keyed by their exact SQL text.
 */
#include "bridge/PreparedStatementCache.h"

#include <SQLiteCpp/Exception.h>

PreparedStatementCache::PreparedStatementCache(SQLite::Database &db)
    : m_db(db)
{
}

SQLite::Statement *PreparedStatementCache::get(const std::string &sql)
{
    const auto found = m_statements.find(sql);
    if (found != m_statements.end()) {
        // A reset alone keeps the bound values, so an earlier caller's value could slip into this
        // use.
        found->second->reset();
        found->second->clearBindings();
        return found->second.get();
    }
    try {
        auto statement = std::make_unique<SQLite::Statement>(m_db, sql);
        // Taken before the move; the map keeps the statement alive as long as the cache.
        SQLite::Statement *result = statement.get();
        m_statements.emplace(sql, std::move(statement));
        return result;
    } catch (const SQLite::Exception &) {
        return nullptr;
    }
}
