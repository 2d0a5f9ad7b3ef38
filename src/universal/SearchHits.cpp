#include "universal/SearchHits.h"

#include "platform/Dispatch.h"
#include "universal/SearchIndex.h"

#include <QCoreApplication>
#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

#include <algorithm>

namespace {

// How many more hits each partial sort puts in order beyond those asked
// for, so scrolling through a long list sorts a page at a time.
constexpr qsizetype sortStep = 256;

// Enough results for a part of the whole list to be made on a thread of
// its own.
constexpr qsizetype partSize = 4096;

// Best score first; equal scores keep the list's order (one hit per task,
// so this is a strict order and a partial sort agrees with a stable sort).
bool ranksBefore(const SearchHits::Hit &a, const SearchHits::Hit &b)
{
    return a.score > b.score || (a.score == b.score && a.task < b.task);
}

} // namespace

struct SearchHits::State
{
    State() = default;
    State(const State &) = delete;
    State &operator=(const State &) = delete;
    // Hits let go on the main thread may hold the last reference to the
    // index of a task list the data service has since replaced: freeing a
    // large list's texts would stall the window, so that is done in the
    // background.
    ~State()
    {
        const QCoreApplication *app = QCoreApplication::instance();
        if (index.use_count() == 1 && app && QThread::currentThread() == app->thread())
            runInBackground([last = std::move(index)]() mutable { last.reset(); });
    }

    std::shared_ptr<const SearchIndex> index;
    FuzzyMatcher::Prepared query;
    std::vector<Hit> hits;
    qsizetype sorted = 0; // hits[0, sorted) are in rank order and rank before the rest
    std::deque<SearchResult> built; // results of the first ranks
    mutable std::vector<int> room; // for the match positions of build

    void sortTo(qsizetype count)
    {
        if (count <= sorted)
            return;
        const qsizetype total = qsizetype(hits.size());
        const qsizetype to = std::min(total, std::max(count, sorted + sortStep));
        std::partial_sort(hits.begin() + sorted, hits.begin() + to, hits.end(), ranksBefore);
        sorted = to;
    }

    // The result of a hit, from the task's prepared hit.
    SearchResult build(const Hit &hit) const { return build(hit, room); }
    SearchResult build(const Hit &hit, std::vector<int> &positions) const
    {
        const SearchIndex::Entry &entry = index->entry(hit.task);
        const FuzzyMatcher::Prepared &target = hit.tag >= 0 ? entry.tags[size_t(hit.tag)] : entry.title;
        double score = 0.0;
        FuzzyMatcher::matchInto(query, target, positions, score);
        SearchResult result = entry.hit;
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
        return result;
    }
};

SearchHits::SearchHits(std::shared_ptr<const SearchIndex> index, const FuzzyMatcher::Prepared &query,
                       std::vector<Hit> hits)
    : m_state(std::make_shared<State>())
{
    m_state->index = std::move(index);
    m_state->query = query;
    m_state->hits = std::move(hits);
    m_state->room.reserve(size_t(query.text.size()));
}

qsizetype SearchHits::size() const
{
    return m_state ? qsizetype(m_state->hits.size()) : 0;
}

const SearchResult &SearchHits::at(qsizetype rank) const
{
    Q_ASSERT(rank >= 0 && rank < size());
    prepare(rank + 1);
    return m_state->built[size_t(rank)];
}

void SearchHits::prepare(qsizetype count) const
{
    if (!m_state)
        return;
    State &state = *m_state;
    count = std::min(count, qsizetype(state.hits.size()));
    if (count <= qsizetype(state.built.size()))
        return;
    state.sortTo(count);
    for (qsizetype rank = qsizetype(state.built.size()); rank < count; ++rank)
        state.built.push_back(state.build(state.hits[size_t(rank)]));
}

qsizetype SearchHits::builtCount() const
{
    return m_state ? qsizetype(m_state->built.size()) : 0;
}

template <typename Matches>
qsizetype SearchHits::rankWhere(Matches matches) const
{
    if (!m_state)
        return -1;
    const State &state = *m_state;
    for (qsizetype rank = 0; rank < state.sorted; ++rank) {
        if (matches(state.hits[size_t(rank)]))
            return rank;
    }
    // Past the sorted ranks: the best of the matching hits, ranked by how
    // many of the unsorted hits come before it.
    const Hit *best = nullptr;
    for (size_t h = size_t(state.sorted); h < state.hits.size(); ++h) {
        if (matches(state.hits[h]) && (!best || ranksBefore(state.hits[h], *best)))
            best = &state.hits[h];
    }
    if (!best)
        return -1;
    qsizetype rank = state.sorted;
    for (size_t h = size_t(state.sorted); h < state.hits.size(); ++h)
        rank += ranksBefore(state.hits[h], *best);
    return rank;
}

qsizetype SearchHits::indexOf(const SearchResult &result) const
{
    if (result.type != SearchResultType::task)
        return -1;
    return rankWhere([&](const Hit &hit) {
        return hit.score == result.score && m_state->index->entry(hit.task).hit.id == result.id;
    });
}

qsizetype SearchHits::indexOfId(const QString &id) const
{
    return rankWhere([&](const Hit &hit) { return m_state->index->entry(hit.task).hit.id == id; });
}

QList<SearchResult> SearchHits::toList() const
{
    if (!m_state)
        return {};
    State &state = *m_state;
    const qsizetype total = qsizetype(state.hits.size());
    state.sortTo(total);
    // The results made so far are copied; the rest are made in parts, each
    // on a thread of its own into its own places.
    QList<SearchResult> results(total);
    SearchResult *places = results.data();
    const qsizetype made = qsizetype(state.built.size());
    std::copy(state.built.begin(), state.built.end(), places);
    std::vector<std::pair<qsizetype, qsizetype>> parts;
    for (qsizetype begin = made; begin < total; begin += partSize)
        parts.emplace_back(begin, std::min(total, begin + partSize));
    auto buildPart = [&state, places](const std::pair<qsizetype, qsizetype> &part) {
        std::vector<int> positions;
        positions.reserve(size_t(state.query.text.size()));
        for (qsizetype rank = part.first; rank < part.second; ++rank)
            places[rank] = state.build(state.hits[size_t(rank)], positions);
    };
    if (parts.size() > 1)
        QtConcurrent::blockingMap(parts, buildPart);
    else if (!parts.empty())
        buildPart(parts.front());
    return results;
}
