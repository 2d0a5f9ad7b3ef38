#include "universal/SearchEngine.h"

#include "universal/FuzzyMatcher.h"
#include "universal/MatchText.h"

#include <algorithm>

namespace {

SearchResult taskResult(const GTDTaskModel &task, const MatchResult &match, const QString *tag)
{
    SearchResult result;
    result.id = task.id;
    result.type = SearchResultType::task;
    result.title = task.title;
    QString subtitle;
    if (task.projectName && !task.projectName->isEmpty())
        subtitle = *task.projectName;
    else if (task.areaName && !task.areaName->isEmpty())
        subtitle = *task.areaName;
    if (tag)
        subtitle = subtitle.isEmpty() ? *tag : subtitle + QStringLiteral(" • ") + *tag;
    result.subtitle = subtitle;
    result.score = match.score;
    const int titleLength = MatchText::characterCount(task.title);
    result.matchedRanges.reserve(qsizetype(match.positions.size()));
    for (const int position : match.positions) {
        if (position < titleLength)
            result.matchedRanges.append({position, 1});
    }
    result.metadata = {
        {QStringLiteral("state"), task.state},
        {QStringLiteral("area"), task.areaId},
        {QStringLiteral("project"), task.projectId},
        {QStringLiteral("tags"), task.tags},
        {QStringLiteral("matchLocation"), tag ? QStringLiteral("tag:") + *tag : QStringLiteral("title")},
    };
    return result;
}

} // namespace

SearchEngine::Outcome SearchEngine::run(const QString &query, SearchScope scope, const QList<GTDTaskModel> &tasks)
{
    Outcome outcome;
    outcome.results = executeSearch(query, scope, tasks);
    outcome.counts = calculateCounts(outcome.results);
    return outcome;
}

QList<SearchResult> SearchEngine::executeSearch(const QString &query, SearchScope scope, const QList<GTDTaskModel> &tasks)
{
    switch (scope) {
    case SearchScope::all:
    case SearchScope::tasks:
    case SearchScope::actions: return searchTasks(query, tasks);
    case SearchScope::projects:
    case SearchScope::areas:
    case SearchScope::checklists:
    case SearchScope::delegates: break;
    }
    return {};
}

QList<SearchResult> SearchEngine::searchTasks(const QString &query, const QList<GTDTaskModel> &tasks)
{
    // The matches are ranked first (best score first; equal scores keep the
    // list's order) and the results built after, in that order.
    struct Hit
    {
        qsizetype task;
        qsizetype tag;   // -1 for the title
        MatchResult match;
    };
    std::vector<Hit> hits;
    hits.reserve(size_t(tasks.size()));
    for (qsizetype t = 0; t < tasks.size(); ++t) {
        const GTDTaskModel &task = tasks.at(t);
        std::optional<MatchResult> titleMatch = FuzzyMatcher::match(query, task.title, false);
        std::optional<MatchResult> tagMatch;
        qsizetype matchedTag = -1;
        for (qsizetype g = 0; g < task.tags.size(); ++g) {
            std::optional<MatchResult> match = FuzzyMatcher::match(query, task.tags.at(g), false);
            // On equal scores the earlier tag keeps its place.
            if (match && (!tagMatch || match->score > tagMatch->score)) {
                tagMatch = std::move(match);
                matchedTag = g;
            }
        }
        // A tag wins only with a strictly higher score than the title.
        const bool useTag = tagMatch && (!titleMatch || tagMatch->score > titleMatch->score);
        std::optional<MatchResult> &chosen = useTag ? tagMatch : titleMatch;
        if (!chosen || chosen->score <= 0.0)
            continue;
        hits.push_back({t, useTag ? matchedTag : -1, std::move(*chosen)});
    }
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.match.score > b.match.score; });
    QList<SearchResult> results;
    results.reserve(qsizetype(hits.size()));
    for (const Hit &hit : hits) {
        const GTDTaskModel &task = tasks.at(hit.task);
        results.append(taskResult(task, hit.match, hit.tag >= 0 ? &task.tags.at(hit.tag) : nullptr));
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
