#include "universal/SearchEngine.h"

#include "universal/FuzzyMatcher.h"
#include "universal/MatchText.h"

#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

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

namespace {

// A task's chosen match: best score first; equal scores keep the list's order.
struct Hit
{
    double score;
    qsizetype task;
    qsizetype tag; // -1 for the title
};

// One stretch of the tasks to look at, matched on a thread of its own.
struct Stretch
{
    qsizetype begin = 0;
    qsizetype end = 0;
    std::vector<Hit> hits;
    std::vector<qsizetype> matched; // any match, whatever its score
};

// Enough tasks for a stretch to be worth a thread.
constexpr qsizetype stretchSize = 4096;

void matchStretch(Stretch &stretch, const FuzzyMatcher::Prepared &prepared, const SearchIndex &index,
                  const SearchIndex::Candidates &candidates)
{
    std::vector<int> positions;
    positions.reserve(size_t(prepared.text.size()));
    for (qsizetype c = stretch.begin; c < stretch.end; ++c) {
        const qsizetype t = candidates.all ? c : (*candidates.tasks)[size_t(c)];
        const SearchIndex::Entry &entry = index.entry(t);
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
        if (chosen > 0.0)
            stretch.hits.push_back({chosen, t, useTag ? matchedTag : -1});
    }
}

// The result of a hit, from the task's prepared hit.
void buildResult(SearchResult &result, const Hit &hit, const FuzzyMatcher::Prepared &prepared,
                 const SearchIndex &index, std::vector<int> &positions)
{
    const SearchIndex::Entry &entry = index.entry(hit.task);
    const FuzzyMatcher::Prepared &target = hit.tag >= 0 ? entry.tags[size_t(hit.tag)] : entry.title;
    double score = 0.0;
    FuzzyMatcher::matchInto(prepared, target, positions, score);
    result = entry.hit;
    result.score = hit.score;
    result.matchedRanges.reserve(qsizetype(positions.size()));
    for (const int position : positions) {
        if (position < entry.titleLength)
            result.matchedRanges.append({position, 1});
    }
    if (hit.tag >= 0) {
        const QString &tag = target.text;
        result.subtitle = result.subtitle->isEmpty() ? tag : *result.subtitle + QStringLiteral(" • ") + tag;
        result.metadata.insert(QStringLiteral("matchLocation"), QString(QStringLiteral("tag:") + tag));
    }
}

} // namespace

QList<SearchResult> SearchEngine::searchTasks(const QString &query, const SearchIndex &index)
{
    if (query.isEmpty())
        return {};
    const FuzzyMatcher::Prepared prepared = FuzzyMatcher::prepare(query, true);
    const SearchIndex::Candidates candidates = index.candidatesFor(query);
    const qsizetype count = candidates.all ? index.tasks().size() : qsizetype(candidates.tasks->size());

    // Long lists are matched in stretches on several threads; the stretches
    // are joined in list order, so the ranking is the same.
    std::vector<Stretch> stretches;
    for (qsizetype begin = 0; begin < count; begin += stretchSize)
        stretches.push_back({begin, std::min(count, begin + stretchSize), {}, {}});
    auto matchOne = [&](Stretch &stretch) { matchStretch(stretch, prepared, index, candidates); };
    if (stretches.size() > 1)
        QtConcurrent::blockingMap(stretches, matchOne);
    else if (!stretches.empty())
        matchOne(stretches.front());
    std::vector<Hit> hits;
    std::vector<qsizetype> matched;
    for (Stretch &stretch : stretches) {
        hits.insert(hits.end(), stretch.hits.begin(), stretch.hits.end());
        matched.insert(matched.end(), stretch.matched.begin(), stretch.matched.end());
    }
    index.remember(query, std::move(matched));
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) { return a.score > b.score; });

    // The results are built the same way, each stretch into its own places.
    QList<SearchResult> results(qsizetype(hits.size()));
    SearchResult *places = results.data();
    std::vector<std::pair<qsizetype, qsizetype>> parts;
    for (qsizetype begin = 0; begin < qsizetype(hits.size()); begin += stretchSize)
        parts.emplace_back(begin, std::min(qsizetype(hits.size()), begin + stretchSize));
    auto buildPart = [&](const std::pair<qsizetype, qsizetype> &part) {
        std::vector<int> positions;
        positions.reserve(size_t(query.size()));
        for (qsizetype i = part.first; i < part.second; ++i)
            buildResult(places[i], hits[size_t(i)], prepared, index, positions);
    };
    if (parts.size() > 1)
        QtConcurrent::blockingMap(parts, buildPart);
    else if (!parts.empty())
        buildPart(parts.front());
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
