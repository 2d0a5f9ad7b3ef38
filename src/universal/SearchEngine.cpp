#include "universal/SearchEngine.h"

#include "universal/FuzzyMatcher.h"
#include "universal/MatchText.h"

#include <algorithm>

namespace {

SearchResult taskResult(const GTDTaskModel &task, const SearchIndex::Entry &entry, MatchResult &&match,
                        const QString *tag)
{
    SearchResult result;
    result.id = task.id;
    result.type = SearchResultType::task;
    result.title = task.title;
    if (tag)
        result.subtitle = entry.subtitle.isEmpty() ? *tag : entry.subtitle + QStringLiteral(" • ") + *tag;
    else
        result.subtitle = entry.subtitle;
    result.score = match.score;
    result.matchedRanges.reserve(qsizetype(match.positions.size()));
    for (const int position : match.positions) {
        if (position < entry.titleLength)
            result.matchedRanges.append({position, 1});
    }
    result.metadata = entry.metadata;
    if (tag)
        result.metadata.insert(QStringLiteral("matchLocation"), QString(QStringLiteral("tag:") + *tag));
    return result;
}

} // namespace

SearchEngine::Outcome SearchEngine::run(const QString &query, SearchScope scope, const QList<GTDTaskModel> &tasks)
{
    return run(query, scope, SearchIndex(tasks));
}

SearchEngine::Outcome SearchEngine::run(const QString &query, SearchScope scope, const SearchIndex &index)
{
    Outcome outcome;
    switch (scope) {
    case SearchScope::all:
    case SearchScope::tasks:
    case SearchScope::actions: outcome.results = searchTasks(query, index); break;
    case SearchScope::projects:
    case SearchScope::areas:
    case SearchScope::checklists:
    case SearchScope::delegates: break;
    }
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
    if (query.isEmpty())
        return {};
    const FuzzyMatcher::Prepared prepared = FuzzyMatcher::prepare(query);
    const SearchIndex::Candidates candidates = index.candidatesFor(query);
    const QList<GTDTaskModel> &tasks = index.tasks();

    // The matches are ranked first (best score first; equal scores keep the
    // list's order) and the results built after, in that order.
    struct Hit
    {
        qsizetype task;
        qsizetype tag;   // -1 for the title
        MatchResult match;
    };
    std::vector<Hit> hits;
    std::vector<qsizetype> matched; // any match, whatever its score
    const qsizetype count = candidates.all ? tasks.size() : qsizetype(candidates.tasks->size());
    for (qsizetype c = 0; c < count; ++c) {
        const qsizetype t = candidates.all ? c : (*candidates.tasks)[size_t(c)];
        const SearchIndex::Entry &entry = index.entry(t);
        std::optional<MatchResult> titleMatch = FuzzyMatcher::match(prepared, entry.title);
        std::optional<MatchResult> tagMatch;
        qsizetype matchedTag = -1;
        for (size_t g = 0; g < entry.tags.size(); ++g) {
            std::optional<MatchResult> match = FuzzyMatcher::match(prepared, entry.tags[g]);
            // On equal scores the earlier tag keeps its place.
            if (match && (!tagMatch || match->score > tagMatch->score)) {
                tagMatch = std::move(match);
                matchedTag = qsizetype(g);
            }
        }
        if (titleMatch || tagMatch)
            matched.push_back(t);
        // A tag wins only with a strictly higher score than the title.
        const bool useTag = tagMatch && (!titleMatch || tagMatch->score > titleMatch->score);
        std::optional<MatchResult> &chosen = useTag ? tagMatch : titleMatch;
        if (!chosen || chosen->score <= 0.0)
            continue;
        hits.push_back({t, useTag ? matchedTag : -1, std::move(*chosen)});
    }
    index.remember(query, std::move(matched));
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.match.score > b.match.score; });
    QList<SearchResult> results;
    results.reserve(qsizetype(hits.size()));
    for (Hit &hit : hits) {
        const GTDTaskModel &task = tasks.at(hit.task);
        results.append(taskResult(task, index.entry(hit.task), std::move(hit.match),
                                  hit.tag >= 0 ? &task.tags.at(hit.tag) : nullptr));
    }
    return results;
}

QHash<SearchScope, int> SearchEngine::calculateCounts(const QList<SearchResult> &results)
{
    QHash<SearchScope, int> counts;
    int tasks = 0, projects = 0, areas = 0, actions = 0;
    for (const SearchResult &result : results) {
        tasks += result.type == SearchResultType::task;
        projects += result.type == SearchResultType::project;
        areas += result.type == SearchResultType::area;
        actions += result.metadata.value(QStringLiteral("state")).toString() == QLatin1String("NEXT");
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
