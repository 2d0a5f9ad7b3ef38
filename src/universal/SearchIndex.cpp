#include "universal/SearchIndex.h"

#include "universal/MatchText.h"

namespace {

// How many earlier queries keep their matching tasks.
constexpr size_t rememberedQueries = 8;

// Every code unit is below U+0300: each is a character of its own that no
// added character can join, so such a query's matches are a subset of the
// matches of any query it starts with.
bool narrowsByCodeUnit(const QString &query)
{
    for (const QChar c : query) {
        if (c.unicode() >= 0x0300 || c == u'\r')
            return false;
    }
    return true;
}

} // namespace

SearchIndex::SearchIndex(QList<GTDTaskModel> tasks)
    : m_tasks(std::move(tasks))
{
    m_entries.resize(size_t(m_tasks.size()));
    for (qsizetype t = 0; t < m_tasks.size(); ++t) {
        const GTDTaskModel &task = m_tasks.at(t);
        Entry &entry = m_entries[size_t(t)];
        entry.title = FuzzyMatcher::prepare(task.title);
        entry.tags.reserve(size_t(task.tags.size()));
        for (const QString &tag : task.tags)
            entry.tags.push_back(FuzzyMatcher::prepare(tag));
        entry.titleLength = MatchText::characterCount(task.title);
        entry.nextAction = task.state == QLatin1String("NEXT");
        SearchResult &hit = entry.hit;
        hit.id = task.id;
        hit.type = SearchResultType::task;
        hit.title = task.title;
        if (task.projectName && !task.projectName->isEmpty())
            hit.subtitle = *task.projectName;
        else if (task.areaName && !task.areaName->isEmpty())
            hit.subtitle = *task.areaName;
        else
            hit.subtitle = QString();
        hit.metadata = {
            {QStringLiteral("state"), task.state},
            {QStringLiteral("area"), task.areaId},
            {QStringLiteral("project"), task.projectId},
            {QStringLiteral("tags"), task.tags},
            {QStringLiteral("matchLocation"), QStringLiteral("title")},
        };
    }
}

SearchIndex::Candidates SearchIndex::candidatesFor(const QString &query) const
{
    if (!narrowsByCodeUnit(query))
        return {};
    std::lock_guard lock(m_mutex);
    const Remembered *best = nullptr;
    for (const Remembered &r : m_remembered) {
        if (query.startsWith(r.query) && (!best || r.query.size() > best->query.size()))
            best = &r;
    }
    if (!best)
        return {};
    return {false, best->tasks};
}

void SearchIndex::remember(const QString &query, std::vector<qsizetype> matched) const
{
    if (query.isEmpty() || !narrowsByCodeUnit(query))
        return;
    auto tasks = std::make_shared<const std::vector<qsizetype>>(std::move(matched));
    std::lock_guard lock(m_mutex);
    for (auto it = m_remembered.begin(); it != m_remembered.end(); ++it) {
        if (it->query == query) {
            m_remembered.erase(it);
            break;
        }
    }
    m_remembered.push_back({query, std::move(tasks)});
    if (m_remembered.size() > rememberedQueries)
        m_remembered.erase(m_remembered.begin());
}
