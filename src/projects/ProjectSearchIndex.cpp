/*
 * Prepares the project list for fast repeated searching. The constructor folds each project's
 * texts into one key, and matching() folds the query the same way, so a plain substring test
 * ignores case. Results are positions in the list the index was built from, so callers must pass
 * that same list. When the sizes differ, matching() works from the projects themselves.
 */
#include "projects/ProjectSearchIndex.h"

#include <QChar>

#include <optional>

namespace {

// Separates the texts in a key; a query holding it is looked for text by
// text instead.
constexpr char16_t keySeparator = u'\u0001';

// `reminder`: whether the project is a mirrored reminder list, when known.
bool passesOtherFilters(const ProjectItem &project, const ProjectListOrder::Filter &filter,
                        std::optional<bool> reminder = std::nullopt)
{
    if (reminder.value_or(ProjectItem::isReminderList(project.areaId)) && !filter.enabledReminderLists.contains(project.title))
        return false;
    return !(filter.onlyStuck && !project.isStuck());
}

} // namespace

ProjectSearchIndex::ProjectSearchIndex(const QList<ProjectItem> &projects, const QHash<QString, QString> &taskTitles)
    : m_taskTitles(taskTitles)
    , m_titleOrder(ProjectListOrder::titleOrder(projects))
{
    // Keys, reminder flags and projects share the same positions, so all must be filled in list
    // order with nothing skipped.
    m_keys.reserve(projects.size());
    const QChar separator(keySeparator);
    for (const ProjectItem &p : projects) {
        QString key = p.title;
        for (const QString &text :
             {p.area, p.description, p.properties.value(QStringLiteral("OUTCOME")),
              p.properties.value(QStringLiteral("TAGS")), p.properties.value(QStringLiteral("WAITING_FOR")),
              taskTitles.value(p.taskId)}) {
            // Added for empty texts too. Title "Buy" in area "Home" with nothing else gives
            // "buy|home|||||", with | for the separator, so "yho" does not match across the two
            // texts.
            key += separator;
            key += text;
        }
        m_keys.append(fold(key));
        m_reminder.push_back(ProjectItem::isReminderList(p.areaId));
    }
}

QString ProjectSearchIndex::fold(const QString &text)
{
    QString folded;
    folded.reserve(text.size());
    const qsizetype length = text.size();
    for (qsizetype i = 0; i < length; ++i) {
        const QChar c = text.at(i);
        // A character outside the 16-bit range takes two units and has to be folded as one code
        // point. A surrogate without its partner falls through and is handled as a single unit.
        if (c.isHighSurrogate() && i + 1 < length && text.at(i + 1).isLowSurrogate()) {
            const char32_t scalar = QChar::toCaseFolded(QChar::surrogateToUcs4(c, text.at(i + 1)));
            folded += QString::fromUcs4(&scalar, 1);
            ++i;
            continue;
        }
        folded.append(c.toCaseFolded());
    }
    return folded;
}

QList<qsizetype> ProjectSearchIndex::matching(const QList<ProjectItem> &projects,
                                              const ProjectListOrder::Filter &filter,
                                              const QList<qsizetype> *within) const
{
    QList<qsizetype> out;
    const bool search = !filter.searchText.isEmpty();
    // A query holding the separator could span two texts of a key: the
    // texts are then searched one by one.
    const bool byKey = search && !filter.searchText.contains(QChar(keySeparator)) && m_keys.size() == projects.size();
    const QString query = byKey ? fold(filter.searchText) : QString();
    auto consider = [&](qsizetype i) {
        const ProjectItem &p = projects.at(i);
        // The flags may be read only when the index covers this list; an index made by the default
        // constructor has none.
        const bool indexed = m_keys.size() == projects.size();
        if (!passesOtherFilters(p, filter, indexed ? std::optional<bool>(m_reminder[size_t(i)]) : std::nullopt))
            return;
        if (search) {
            if (byKey) {
                if (!m_keys.at(i).contains(query))
                    return;
            } else if (ProjectListOrder::filtered({p}, filter, m_taskTitles).isEmpty()) {
                // The one-project list came back empty, so none of its texts holds the query.
                return;
            }
        }
        out.append(i);
    };
    // Positions past the end are skipped, and the result keeps the order of the given positions.
    if (within) {
        for (const qsizetype i : *within)
            if (i < projects.size())
                consider(i);
    } else {
        for (qsizetype i = 0; i < projects.size(); ++i)
            consider(i);
    }
    return out;
}
