#pragma once

#include "universal/FuzzyMatcher.h"
#include "universal/SearchResult.h"

#include <QList>
#include <QString>

#include <deque>
#include <iterator>
#include <memory>
#include <vector>

class SearchIndex;

// The ranked hits of one search, best score first (equal scores keep the
// task list's order), built into results only as far as they are read.
//
// A short query matches most of a large list, yet the window shows a
// screenful of rows: the hits are kept as (score, task, tag) triples, put
// in order a stretch at a time with a partial sort, and each result is made
// the first time it is read. Reading every result gives exactly the list a
// full stable sort by score would give.
//
// Copies share their state. Not thread-safe: the search's thread reads the
// first page, then hands the hits to one other thread (the main thread),
// which alone reads them from then on.
class SearchHits
{
public:
    // One matching task: its chosen score and the tag it was chosen from
    // (-1 for the title).
    struct Hit
    {
        double score;
        qsizetype task;
        qsizetype tag;
    };

    SearchHits() = default;
    // `hits` in the task list's order; the index stays alive as long as the hits.
    SearchHits(std::shared_ptr<const SearchIndex> index, const FuzzyMatcher::Prepared &query, std::vector<Hit> hits);

    qsizetype size() const;
    bool isEmpty() const { return size() == 0; }
    // The result ranked `rank` (0 is the best); made on first read. The
    // reference stays valid as long as the hits.
    const SearchResult &at(qsizetype rank) const;
    const SearchResult &first() const { return at(0); }
    // The rank of a result equal to this one (same id, type and score), or -1.
    qsizetype indexOf(const SearchResult &result) const;
    bool contains(const SearchResult &result) const { return indexOf(result) >= 0; }
    // The rank of the task with this id, or -1.
    qsizetype indexOfId(const QString &id) const;
    // Makes the results of the first `count` ranks.
    void prepare(qsizetype count) const;
    // How many results have been made so far.
    qsizetype builtCount() const;
    // Every result in rank order.
    QList<SearchResult> toList() const;

    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = SearchResult;
        using difference_type = qsizetype;
        using pointer = const SearchResult *;
        using reference = const SearchResult &;

        const_iterator() = default;
        const_iterator(const SearchHits *hits, qsizetype rank)
            : m_hits(hits)
            , m_rank(rank)
        {
        }
        reference operator*() const { return m_hits->at(m_rank); }
        pointer operator->() const { return &m_hits->at(m_rank); }
        const_iterator &operator++()
        {
            ++m_rank;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator before = *this;
            ++m_rank;
            return before;
        }
        bool operator==(const const_iterator &other) const { return m_rank == other.m_rank; }

    private:
        const SearchHits *m_hits = nullptr;
        qsizetype m_rank = 0;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }

private:
    struct State;
    // The first rank holding a hit that passes `matches`, or -1.
    template <typename Matches>
    qsizetype rankWhere(Matches matches) const;

    std::shared_ptr<State> m_state;
};
