#pragma once

#include "data/GTDTaskModel.h"
#include "universal/SearchHits.h"
#include "universal/SearchResult.h"
#include "universal/SearchScope.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class SearchIndex;

// The state of the universal window's search: the query, the scope, the hits
// with their counts per scope and the selected hit. Searches run in the
// background over a copy of the task list the data service holds and publish
// on the main thread; only the newest search publishes, so a slow search for
// an older query never replaces newer hits. A search that a newer one
// replaced before it started is skipped, and one under way stops matching,
// so typing fast never piles searches up. The hits come ranked with the
// first page made; the rest are made as the list reads them. Main thread
// only.
class SearchModeViewModel : public QObject
{
    Q_OBJECT

public:
    using TaskSource = std::function<QList<GTDTaskModel>()>;
    using BackgroundRunner = std::function<void(std::function<void()>)>;

    explicit SearchModeViewModel(QObject *parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    SearchScope selectedScope() const { return m_selectedScope; }
    void setSelectedScope(SearchScope scope);
    const SearchHits &results() const { return m_results; }
    const std::optional<SearchResult> &selectedResult() const { return m_selectedResult; }
    // A click on a row.
    void setSelectedResult(const std::optional<SearchResult> &result);
    const QHash<SearchScope, int> &scopeCounts() const { return m_scopeCounts; }
    // A scope missing from the counts counts 0.
    int count(SearchScope scope) const { return m_scopeCounts.value(scope, 0); }

    // The sign that the view is on screen: searches run only once it is set.
    void setStore(QObject *store);
    QObject *store() const { return m_store; }

    // Starts a search with the current query and scope; an empty query (or
    // no store yet) clears the hits and counts at once.
    void performSearch();
    // Prepares the task list for searching in the background, so the first
    // keystroke does not wait for it.
    void prepareIndex();
    void selectNext();
    void selectPrevious();
    // Opens the selected hit's task (logs "Open: " and its title, then posts
    // openTaskWithId with its id); nothing when none is selected.
    void openSelected();

    // Searches finished and published (tests wait on it).
    quint64 publishedSearches() const { return m_published; }
    // Searches that matched the task list: a search replaced by a newer one
    // before it began is skipped and not counted.
    quint64 startedSearches() const { return m_started->load(); }
    // How many results a search makes before it publishes: a screenful of
    // rows and more.
    static constexpr qsizetype firstPage = 100;

    // Where the tasks come from (the data service's list unless set) and
    // where the search runs (the global pool unless set).
    void setTaskSource(TaskSource source) { m_taskSource = std::move(source); }
    void setBackgroundRunner(BackgroundRunner runner) { m_runner = std::move(runner); }

Q_SIGNALS:
    void queryChanged();
    void selectedScopeChanged();
    void resultsChanged();
    void selectedResultChanged();
    void scopeCountsChanged();
    // A task was asked to open.
    void openRequested(const QString &taskId);

private:
    void publish(quint64 generation, SearchHits results, QHash<SearchScope, int> counts);

    QString m_query;
    SearchScope m_selectedScope = SearchScope::all;
    SearchHits m_results;
    std::optional<SearchResult> m_selectedResult;
    QHash<SearchScope, int> m_scopeCounts;
    QPointer<QObject> m_store;
    // A new query or scope moves the selection to the first hit once its
    // search publishes; a search of the same query (the data changed) keeps
    // the selected hit where it is still listed.
    bool m_selectFirst = true;
    quint64 m_generation = 0;
    quint64 m_published = 0;
    TaskSource m_taskSource;
    BackgroundRunner m_runner;
    // The prepared task list the searches share, built again (in the
    // background) when the data service's list is another one.
    struct IndexSlot;
    std::shared_ptr<IndexSlot> m_index;
    // The newest search, as the background sees it: an older one stops.
    std::shared_ptr<std::atomic<quint64>> m_latest;
    std::shared_ptr<std::atomic<quint64>> m_started;
};
