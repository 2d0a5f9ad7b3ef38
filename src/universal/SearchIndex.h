#pragma once

#include "data/GTDTaskModel.h"
#include "universal/FuzzyMatcher.h"
#include "universal/SearchResult.h"

#include <QList>
#include <QString>

#include <memory>
#include <mutex>
#include <vector>

// A task list prepared for the universal search: each title and tag folded
// to lower case once (and split into characters where it needs more than
// one code unit per character), each task's subtitle and metadata built
// once, so a keystroke only walks the prepared texts.
//
// A query that extends an earlier one by plain characters (all below
// U+0300) can only match tasks the earlier query matched, so the index
// keeps the matching tasks of the last queries and a longer query looks at
// those alone. Thread-safe: searches of several queries may run at once.
class SearchIndex
{
public:
    struct Entry
    {
        FuzzyMatcher::Prepared title;
        std::vector<FuzzyMatcher::Prepared> tags;
        int titleLength = 0; // in characters
        bool nextAction = false; // the state is "NEXT"
        // The code units of the folded title and tags, as unitMask gives
        // them; every bit when a text is matched by characters.
        quint64 units = 0;
        // The task's hit for a title match, but for its score and ranges;
        // the subtitle is the project name, else the area name, else empty.
        SearchResult hit;
    };

    explicit SearchIndex(QList<GTDTaskModel> tasks);

    const QList<GTDTaskModel> &tasks() const { return m_tasks; }
    const Entry &entry(qsizetype task) const { return m_entries[size_t(task)]; }
    // Whether the index was built from this very list (the same shared data).
    bool isFor(const QList<GTDTaskModel> &tasks) const
    {
        return tasks.constData() == m_tasks.constData() && tasks.size() == m_tasks.size();
    }

    // The tasks a query has to look at, in list order: those an earlier
    // query that it extends matched, else every task (empty `all`).
    struct Candidates
    {
        bool all = true;
        std::shared_ptr<const std::vector<qsizetype>> tasks;
    };
    Candidates candidatesFor(const QString &query) const;
    // One bit per folded code unit (letters and digits each their own, the
    // rest sharing bits): a query whose bits are not all in a task's units
    // cannot match the task's title or a tag.
    static quint64 unitMask(QStringView folded);
    // Keeps the tasks whose title or a tag the query matched (any score).
    void remember(const QString &query, std::vector<qsizetype> matched) const;

private:
    QList<GTDTaskModel> m_tasks;
    std::vector<Entry> m_entries;

    struct Remembered
    {
        QString query;
        std::shared_ptr<const std::vector<qsizetype>> tasks;
    };
    mutable std::mutex m_mutex;
    mutable std::vector<Remembered> m_remembered; // newest last
};
