/*
 * Prepares a task list once for searching, and uses the matches of earlier queries to shorten
 * later searches. The constructor fills one entry per task, at the task's own position in the
 * list, and nothing changes the entries afterwards, so only the remembered queries need the mutex.
 * A search asks candidatesFor where to look and hands what it matched to remember, from which
 * longer queries then profit.
 */
#include "universal/SearchIndex.h"

#include "universal/MatchText.h"

#include <QRegularExpression>

namespace {

// How many earlier queries keep their matching tasks.
constexpr size_t rememberedQueries = 8;

// Every code unit is below U+0300: each is a character of its own that no
// added character can join, so such a query's matches are a subset of the
// matches of any query it starts with.
bool narrowsByCodeUnit(const QString &query)
{
    // A carriage return is refused although it lies below U+0300, because a line feed added after
    // it joins it into one character.
    for (const QChar c : query) {
        if (c.unicode() >= 0x0300 || c == u'\r')
            return false;
    }
    return true;
}

quint64 unitBit(char16_t unit)
{
    if (unit >= u'a' && unit <= u'z')
        return quint64(1) << (unit - u'a');
    if (unit >= u'0' && unit <= u'9')
        return quint64(1) << (26 + unit - u'0');
    // Letters take bits 0 to 25 and digits 26 to 35; the remainder lands on 36 to 63, so the shift
    // stays within 64 bits. A hyphen (45) gives 45 % 28 = 17, thus bit 53. Sharing a bit can let a
    // task through that does not match, but never rules out one that does.
    return quint64(1) << (36 + unit % 28);
}

// The title without its statistics cookies ("[1/4]", "[25%]", "[/]", "[%]").
QString withoutCookies(const QString &title)
{
    if (!title.contains(QLatin1Char('[')))
        return title;
    // The white space before a cookie goes with it, so "Plan [1/4] trip" becomes "Plan trip". A
    // slash or a percent sign is required, which leaves "[12]" alone.
    static const QRegularExpression cookie(QStringLiteral(R"(\s*\[\d*(?:/\d*|%)\])"));
    return QString(title).remove(cookie).trimmed();
}

quint64 unitsOf(const FuzzyMatcher::Prepared &text)
{
    return text.units ? SearchIndex::unitMask(text.folded) : ~quint64(0);
}

} // namespace

quint64 SearchIndex::unitMask(QStringView folded)
{
    quint64 mask = 0;
    for (const QChar c : folded)
        mask |= unitBit(c.unicode());
    return mask;
}

SearchIndex::SearchIndex(QList<GTDTaskModel> tasks)
    : m_tasks(std::move(tasks))
{
    m_entries.resize(size_t(m_tasks.size()));
    for (qsizetype t = 0; t < m_tasks.size(); ++t) {
        const GTDTaskModel &task = m_tasks.at(t);
        Entry &entry = m_entries[size_t(t)];
        // A project's statistics cookie is stale as soon as its tasks
        // change: the title is matched and shown without it.
        const QString title = withoutCookies(task.title);
        entry.title = FuzzyMatcher::prepare(title);
        entry.tags.reserve(size_t(task.tags.size()));
        for (const QString &tag : task.tags)
            entry.tags.push_back(FuzzyMatcher::prepare(tag));
        entry.titleLength = MatchText::characterCount(title);
        entry.nextAction = task.state == QLatin1String("NEXT");
        entry.units = unitsOf(entry.title);
        // The masks are joined with OR, so a single tag that is matched by characters sets all
        // bits for the task, and the mask then never rules it out.
        for (const FuzzyMatcher::Prepared &tag : entry.tags)
            entry.units |= unitsOf(tag);
        SearchResult &hit = entry.hit;
        hit.id = task.id;
        hit.type = SearchResultType::task;
        hit.title = title;
        if (task.projectName && !task.projectName->isEmpty())
            hit.subtitle = withoutCookies(*task.projectName);
        else if (task.areaName && !task.areaName->isEmpty())
            hit.subtitle = *task.areaName;
        else
            hit.subtitle = QString();
        // The area and project entries hold ids, while the subtitle above holds the names.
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
    // The longest remembered prefix wins, as it leaves the fewest tasks: with "re" and "rep" kept,
    // "repo" starts from those of "rep". A query also counts as its own prefix, so repeating one
    // reuses its tasks.
    for (const Remembered &r : m_remembered) {
        if (query.startsWith(r.query) && (!best || r.query.size() > best->query.size()))
            best = &r;
    }
    if (!best)
        return {};
    // The caller shares ownership of the list, so it stays valid when remember drops the entry
    // meanwhile.
    return {false, best->tasks};
}

void SearchIndex::remember(const QString &query, std::vector<qsizetype> matched) const
{
    // A query that fails the test can't be the start of one that passes it in candidatesFor, so
    // keeping it would only use up a slot.
    if (query.isEmpty() || !narrowsByCodeUnit(query))
        return;
    auto tasks = std::make_shared<const std::vector<qsizetype>>(std::move(matched));
    std::lock_guard lock(m_mutex);
    // A repeated query is taken out and added again at the end, which makes it the newest and
    // keeps each query in the list once.
    for (auto it = m_remembered.begin(); it != m_remembered.end(); ++it) {
        if (it->query == query) {
            m_remembered.erase(it);
            break;
        }
    }
    m_remembered.push_back({query, std::move(tasks)});
    // Each call adds at most one entry, so dropping the oldest one is enough to get back to the
    // limit.
    if (m_remembered.size() > rememberedQueries)
        m_remembered.erase(m_remembered.begin());
}
