#pragma once

#include "data/GTDTaskModel.h"
#include "universal/SearchHits.h"
#include "universal/SearchIndex.h"
#include "universal/SearchResult.h"
#include "universal/SearchScope.h"

#include <QHash>
#include <QList>

#include <functional>
#include <memory>

// The universal window's search over a task list: pure functions of the
// query, the scope and the tasks, so they run on any thread.
class SearchEngine
{
public:
    struct Outcome
    {
        QList<SearchResult> results;
        QHash<SearchScope, int> counts;
    };

    // The hits of the scope, best score first (equal scores keep the list's
    // order), and the count of each scope taken from them.
    static Outcome run(const QString &query, SearchScope scope, const QList<GTDTaskModel> &tasks);
    // The same over a prepared list; a query that extends an earlier one
    // looks only at the tasks that one matched.
    static Outcome run(const QString &query, SearchScope scope, const SearchIndex &index);

    // What the window shows: the hits of the scope ranked, with the first
    // `firstPage` results made and the rest made as they are read, and the
    // count of each scope (the same counts `run` gives). A search for which
    // `cancelled` answers true (asked now and then while matching) stops
    // early and comes back marked cancelled, with no hits.
    struct Ranked
    {
        SearchHits hits;
        QHash<SearchScope, int> counts;
        bool cancelled = false;
    };
    static Ranked rank(const QString &query, SearchScope scope, std::shared_ptr<const SearchIndex> index,
                       qsizetype firstPage, const std::function<bool()> &cancelled = {});

    static QList<SearchResult> executeSearch(const QString &query, SearchScope scope, const QList<GTDTaskModel> &tasks);
    // One hit per task whose title or a tag matches with a score above 0.
    static QList<SearchResult> searchTasks(const QString &query, const QList<GTDTaskModel> &tasks);
    static QList<SearchResult> searchTasks(const QString &query, const SearchIndex &index);
    static QHash<SearchScope, int> calculateCounts(const QList<SearchResult> &results);

private:
    static QList<SearchResult> executeOver(const QString &query, SearchScope scope, const SearchIndex &index);
};
