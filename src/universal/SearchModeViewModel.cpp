/*
 * Runs each search as a background job and brings its hits back to the main thread, where the
 * selection is fitted to them. A change of query or scope calls performSearch, which numbers the
 * search and hands the job copies of what it needs; the job ranks the hits through the shared
 * index, and publish stores them and emits the signals. The number is compared before and during
 * the work and once more in publish, so outdated hits are dropped wherever they turn up.
 */
#include "universal/SearchModeViewModel.h"

#include "base/AppNotifications.h"
#include "base/Logger.h"
#include "data/GTDDataService.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "universal/SearchEngine.h"
#include "universal/SearchIndex.h"

#include <mutex>

struct SearchModeViewModel::IndexSlot
{
    std::mutex mutex;
    std::shared_ptr<const SearchIndex> index;

    // The index of this list: the kept one when it was built from it.
    std::shared_ptr<const SearchIndex> indexFor(const QList<GTDTaskModel> &tasks)
    {
        // The lock is held while the index is built, so when two jobs ask for the same new list,
        // the second waits and gets the first one's index instead of building another.
        std::lock_guard lock(mutex);
        if (!index || !index->isFor(tasks))
            index = std::make_shared<const SearchIndex>(tasks);
        return index;
    }
};

// The index slot and both counters are held by shared pointers because the jobs keep their own
// references and may outlive the view model.
SearchModeViewModel::SearchModeViewModel(QObject *parent)
    : QObject(parent)
    , m_taskSource([] { return GTDDataService::shared().tasks(); })
    , m_runner([](std::function<void()> job) { runInBackground(std::move(job)); })
    , m_index(std::make_shared<IndexSlot>())
    , m_latest(std::make_shared<std::atomic<quint64>>(0))
    , m_started(std::make_shared<std::atomic<quint64>>(0))
{
}

void SearchModeViewModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    // Set before the search starts, since publish reads it to decide where the selection goes.
    m_selectFirst = true;
    Q_EMIT queryChanged();
    performSearch();
}

void SearchModeViewModel::setSelectedScope(SearchScope scope)
{
    if (scope == m_selectedScope)
        return;
    m_selectedScope = scope;
    m_selectFirst = true;
    Q_EMIT selectedScopeChanged();
    performSearch();
}

void SearchModeViewModel::setSelectedResult(const std::optional<SearchResult> &result)
{
    // A selection made while a search is under way is kept by publish if its task is still listed.
    m_selectFirst = false;
    m_selectedResult = result;
    Q_EMIT selectedResultChanged();
}

void SearchModeViewModel::setStore(QObject *store)
{
    m_store = store;
}

void SearchModeViewModel::performSearch()
{
    // The number rises before the check for an empty query, so clearing the query also stops a
    // running search and keeps its hits from appearing later. m_generation is for the main thread,
    // m_latest is the same number for the jobs.
    const quint64 generation = ++m_generation;
    m_latest->store(generation);
    if (m_query.isEmpty() || !m_store) {
        // The selection and its preview stay.
        m_results = SearchHits();
        Q_EMIT resultsChanged();
        m_scopeCounts.clear();
        Q_EMIT scopeCountsChanged();
        return;
    }
    // The background works on its own copies of the query, the scope and
    // the task list as they stand now.
    m_runner([guard = QPointer<SearchModeViewModel>(this), generation, latest = m_latest, started = m_started,
              query = m_query, scope = m_selectedScope, tasks = m_taskSource(), slot = m_index] {
        const auto replaced = [&latest, generation] { return latest->load() != generation; };
        if (!guard || replaced())
            return;
        std::shared_ptr<const SearchIndex> index = slot->indexFor(tasks);
        // Asked again because building the index, or waiting for another job to build it, can take
        // long enough for a newer search to start.
        if (replaced())
            return;
        ++*started;
        SearchEngine::Ranked ranked = SearchEngine::rank(query, scope, std::move(index), firstPage, replaced);
        if (ranked.cancelled)
            return;
        runOnMain(guard, [guard, generation, ranked = std::move(ranked)]() mutable {
            guard->publish(generation, std::move(ranked.hits), std::move(ranked.counts));
        });
    });
}

void SearchModeViewModel::prepareIndex()
{
    // The returned index is not needed here: the slot keeps it, and a search over the same list
    // finds it there.
    m_runner([slot = m_index, tasks = m_taskSource()] { slot->indexFor(tasks); });
}

void SearchModeViewModel::publish(quint64 generation, SearchHits results, QHash<SearchScope, int> counts)
{
    // A newer search may have started after the job's last check, while this call was waiting for
    // the main thread.
    if (generation != m_generation)
        return;
    m_results = std::move(results);
    Q_EMIT resultsChanged();
    m_scopeCounts = std::move(counts);
    Q_EMIT scopeCountsChanged();
    ++m_published;

    // The selection is always a hit of the list: the first after a new query
    // or scope, else the one selected before (as it scores now), else the
    // first.
    std::optional<SearchResult> selection;
    if (!m_results.isEmpty()) {
        selection = m_results.first();
        if (!m_selectFirst && m_selectedResult) {
            // Looked up by id alone, because the task's score may differ under the new search and
            // indexOf would then miss it.
            const qsizetype rank = m_results.indexOfId(m_selectedResult->id);
            if (rank >= 0)
                selection = m_results.at(rank);
        }
    }
    // The same hit that now reads otherwise (a task completed elsewhere) is
    // a change too: the preview follows the row.
    const bool changed = selection.has_value() != m_selectedResult.has_value()
                         || (selection && !selection->readsAs(*m_selectedResult));
    // Stored even when no signal follows: selectNext and selectPrevious find the row with indexOf,
    // which compares scores, so the copy has to carry the score of the current hits.
    m_selectedResult = selection;
    m_selectFirst = false;
    if (changed)
        Q_EMIT selectedResultChanged();
}

void SearchModeViewModel::selectNext()
{
    if (m_results.isEmpty())
        return;
    if (!m_selectedResult) {
        setSelectedResult(m_results.first());
        return;
    }
    const qsizetype index = m_results.indexOf(*m_selectedResult);
    // Stops at the last hit without wrapping: with 3 hits and index 2, 3 < 3 fails. A selection
    // that is no longer listed gives -1 and stays as it is.
    if (index >= 0 && index + 1 < m_results.size())
        setSelectedResult(m_results.at(index + 1));
}

void SearchModeViewModel::selectPrevious()
{
    if (m_results.isEmpty() || !m_selectedResult)
        return;
    const qsizetype index = m_results.indexOf(*m_selectedResult);
    // Covers both the first row (0) and a selection that is not listed (-1).
    if (index > 0)
        setSelectedResult(m_results.at(index - 1));
}

void SearchModeViewModel::openSelected()
{
    if (!m_selectedResult)
        return;
    Logger::log(QStringLiteral("Open: ") + m_selectedResult->title);
    // A copy, so the posted id stays the same even if a slot of openRequested changes the
    // selection.
    const QString taskId = m_selectedResult->id;
    Q_EMIT openRequested(taskId);
    NotificationCenter::instance().post(AppNotifications::openTaskWithId, nullptr, {{QStringLiteral("taskId"), taskId}});
}

#include "moc_SearchModeViewModel.cpp"
