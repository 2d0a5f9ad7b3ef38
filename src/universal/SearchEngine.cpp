#include "universal/SearchEngine.h"

#include "universal/FuzzyMatcher.h"
#include "universal/MatchText.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>
#include <atomic>

SearchEngine::Outcome SearchEngine::run(const QString &query, SearchScope scope, const QList<GTDTaskModel> &tasks)
{
    return run(query, scope, SearchIndex(tasks));
}

SearchEngine::Outcome SearchEngine::run(const QString &query, SearchScope scope, const SearchIndex &index)
{
    Outcome outcome;
    outcome.results = executeOver(query, scope, index);
    outcome.counts = calculateCounts(outcome.results);
    return outcome;
}

QList<SearchResult> SearchEngine::executeSearch(const QString &query, SearchScope scope, const QList<GTDTaskModel> &tasks)
{
    return run(query, scope, tasks).results;
}

QList<SearchResult> SearchEngine::searchTasks(const QString &query, const QList<GTDTaskModel> &tasks)
{
    return searchTasks(query, SearchIndex(tasks));
}

QList<SearchResult> SearchEngine::searchTasks(const QString &query, const SearchIndex &index)
{
    return executeOver(query, SearchScope::all, index);
}

QList<SearchResult> SearchEngine::executeOver(const QString &query, SearchScope scope, const SearchIndex &index)
{
    // The index outlives the hits here: they are all made before returning.
    const std::shared_ptr<const SearchIndex> borrowed(std::shared_ptr<const SearchIndex>(), &index);
    return rank(query, scope, borrowed, 0).hits.toList();
}

namespace {

// One stretch of the tasks to look at, matched on a thread of its own.
struct Stretch
{
    qsizetype begin = 0;
    qsizetype end = 0;
    std::vector<SearchHits::Hit> hits;
    std::vector<qsizetype> matched; // any match, whatever its score
    int actions = 0; // hits whose task is a next action
};

// Enough tasks for a stretch to be worth a thread.
constexpr qsizetype stretchSize = 4096;

void matchStretch(Stretch &stretch, const FuzzyMatcher::Prepared &prepared, const SearchIndex &index,
                  const SearchIndex::Candidates &candidates)
{
    std::vector<int> positions;
    positions.reserve(size_t(prepared.text.size()));
    // A query matched unit by unit needs each of its units in the title or
    // a tag: a task lacking one is passed over without matching.
    const quint64 needed = prepared.units ? SearchIndex::unitMask(prepared.folded) : 0;
    for (qsizetype c = stretch.begin; c < stretch.end; ++c) {
        const qsizetype t = candidates.all ? c : (*candidates.tasks)[size_t(c)];
        const SearchIndex::Entry &entry = index.entry(t);
        if ((entry.units & needed) != needed)
            continue;
        double titleScore = 0.0;
        const bool title = FuzzyMatcher::matchInto(prepared, entry.title, positions, titleScore);
        double tagScore = 0.0;
        qsizetype matchedTag = -1;
        for (size_t g = 0; g < entry.tags.size(); ++g) {
            double score = 0.0;
            // On equal scores the earlier tag keeps its place.
            if (FuzzyMatcher::matchInto(prepared, entry.tags[g], positions, score)
                && (matchedTag < 0 || score > tagScore)) {
                tagScore = score;
                matchedTag = qsizetype(g);
            }
        }
        if (!title && matchedTag < 0)
            continue;
        stretch.matched.push_back(t);
        // A tag wins only with a strictly higher score than the title.
        const bool useTag = matchedTag >= 0 && (!title || tagScore > titleScore);
        const double chosen = useTag ? tagScore : titleScore;
        if (chosen > 0.0) {
            stretch.hits.push_back({chosen, t, useTag ? matchedTag : -1});
            stretch.actions += entry.nextAction;
        }
    }
}

QHash<SearchScope, int> taskCounts(int tasks, int actions)
{
    return {{SearchScope::all, tasks},        {SearchScope::tasks, tasks},      {SearchScope::projects, 0},
            {SearchScope::areas, 0},          {SearchScope::checklists, 0},     {SearchScope::delegates, 0},
            {SearchScope::actions, actions}};
}

} // namespace

SearchEngine::Ranked SearchEngine::rank(const QString &query, SearchScope scope,
                                        std::shared_ptr<const SearchIndex> index, qsizetype firstPage,
                                        const std::function<bool()> &cancelled)
{
    Ranked ranked;
    switch (scope) {
    case SearchScope::all:
    case SearchScope::tasks:
    case SearchScope::actions: break;
    case SearchScope::projects:
    case SearchScope::areas:
    case SearchScope::checklists:
    case SearchScope::delegates: ranked.counts = taskCounts(0, 0); return ranked;
    }
    if (query.isEmpty()) {
        ranked.counts = taskCounts(0, 0);
        return ranked;
    }
    const FuzzyMatcher::Prepared prepared = FuzzyMatcher::prepare(query, true);
    const SearchIndex::Candidates candidates = index->candidatesFor(query);
    const qsizetype count = candidates.all ? index->tasks().size() : qsizetype(candidates.tasks->size());

    // Long lists are matched in stretches on several threads; the stretches
    // are joined in list order, so the ranking is the same. A stretch
    // started after the search was called off matches nothing.
    std::vector<Stretch> stretches;
    for (qsizetype begin = 0; begin < count; begin += stretchSize)
        stretches.push_back({begin, std::min(count, begin + stretchSize), {}, {}, 0});
    std::atomic<bool> stopped = false;
    auto matchOne = [&](Stretch &stretch) {
        if (stopped.load(std::memory_order_relaxed))
            return;
        if (cancelled && cancelled()) {
            stopped.store(true, std::memory_order_relaxed);
            return;
        }
        matchStretch(stretch, prepared, *index, candidates);
    };
    if (stretches.size() > 1)
        QtConcurrent::blockingMap(stretches, matchOne);
    else if (!stretches.empty())
        matchOne(stretches.front());
    // A search called off keeps nothing: its matches may miss tasks, so a
    // longer query must not narrow to them.
    if (stopped.load() || (cancelled && cancelled())) {
        ranked.cancelled = true;
        return ranked;
    }
    size_t hitCount = 0;
    size_t matchedCount = 0;
    int actions = 0;
    for (const Stretch &stretch : stretches) {
        hitCount += stretch.hits.size();
        matchedCount += stretch.matched.size();
        actions += stretch.actions;
    }
    std::vector<SearchHits::Hit> hits;
    hits.reserve(hitCount);
    std::vector<qsizetype> matched;
    matched.reserve(matchedCount);
    for (Stretch &stretch : stretches) {
        hits.insert(hits.end(), stretch.hits.begin(), stretch.hits.end());
        matched.insert(matched.end(), stretch.matched.begin(), stretch.matched.end());
    }
    index->remember(query, std::move(matched));
    ranked.counts = taskCounts(int(hits.size()), actions);
    ranked.hits = SearchHits(std::move(index), prepared, std::move(hits));
    ranked.hits.prepare(firstPage);
    return ranked;
}

QHash<SearchScope, int> SearchEngine::calculateCounts(const QList<SearchResult> &results)
{
    QHash<SearchScope, int> counts;
    int tasks = 0, projects = 0, areas = 0, actions = 0;
    for (const SearchResult &result : results) {
        tasks += result.type == SearchResultType::task;
        projects += result.type == SearchResultType::project;
        areas += result.type == SearchResultType::area;
        const std::optional<QString> &state = result.metadata.state();
        actions += state ? *state == QLatin1String("NEXT")
                         : result.metadata.value(QStringLiteral("state")).toString() == QLatin1String("NEXT");
    }
    counts.insert(SearchScope::all, int(results.size()));
    counts.insert(SearchScope::tasks, tasks);
    counts.insert(SearchScope::projects, projects);
    counts.insert(SearchScope::areas, areas);
    counts.insert(SearchScope::checklists, 0);
    counts.insert(SearchScope::delegates, 0);
    counts.insert(SearchScope::actions, actions);
    return counts;
}
