#pragma once

#include "data/TaskItem.h"

#include <QList>

#include <initializer_list>
#include <iterator>

// Task records in an order of their own that live in another list: a group
// of the task list names records of the one loaded list instead of copying
// them (a copy of 100,000 records cost tens of milliseconds each time the
// list was worked out, and as much again to let it go). The list pointed into
// is held (an implicitly shared QList, only read), so the records live as
// long as this does. Reads like a const QList<TaskItem>.
class TaskRefList
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = TaskItem;
        using difference_type = qsizetype;
        using pointer = const TaskItem *;
        using reference = const TaskItem &;

        const_iterator() = default;
        explicit const_iterator(const TaskItem *const *at)
            : m_at(at)
        {
        }
        reference operator*() const { return **m_at; }
        pointer operator->() const { return *m_at; }
        reference operator[](difference_type n) const { return *m_at[n]; }
        const_iterator &operator++()
        {
            ++m_at;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(m_at++); }
        const_iterator &operator--()
        {
            --m_at;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(m_at--); }
        const_iterator &operator+=(difference_type n)
        {
            m_at += n;
            return *this;
        }
        const_iterator &operator-=(difference_type n)
        {
            m_at -= n;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type n) { return it += n; }
        friend const_iterator operator+(difference_type n, const_iterator it) { return it += n; }
        friend const_iterator operator-(const_iterator it, difference_type n) { return it -= n; }
        friend difference_type operator-(const_iterator a, const_iterator b) { return a.m_at - b.m_at; }
        friend auto operator<=>(const const_iterator &, const const_iterator &) = default;

    private:
        const TaskItem *const *m_at = nullptr;
    };
    using iterator = const_iterator;
    using value_type = TaskItem;
    using size_type = qsizetype;

    TaskRefList() = default;
    // Records of its own (lists made by hand, tests).
    TaskRefList(QList<TaskItem> tasks);
    TaskRefList(std::initializer_list<TaskItem> tasks);
    // Records of `source` in the order given: every pointer points into
    // source's array (source.constData() ... + size()).
    TaskRefList(QList<TaskItem> source, QList<const TaskItem *> order);

    qsizetype size() const { return m_order.size(); }
    qsizetype count() const { return m_order.size(); }
    bool isEmpty() const { return m_order.isEmpty(); }
    bool empty() const { return m_order.isEmpty(); }
    const TaskItem &at(qsizetype i) const { return *m_order.at(i); }
    const TaskItem &operator[](qsizetype i) const { return *m_order.at(i); }
    const TaskItem &first() const { return *m_order.first(); }
    const TaskItem &last() const { return *m_order.last(); }
    const_iterator begin() const { return const_iterator(m_order.constData()); }
    const_iterator end() const { return const_iterator(m_order.constData() + m_order.size()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    // The list the records live in, and the records in this list's order.
    const QList<TaskItem> &records() const { return m_source; }
    const QList<const TaskItem *> &refs() const { return m_order; }
    // Made from the same work as `other` (one a copy of the other), not
    // merely holding equal records.
    bool isSameAs(const TaskRefList &other) const
    {
        return m_order.constData() == other.m_order.constData() && m_order.size() == other.m_order.size();
    }

    // The records themselves, copied in order: all, or `length` from `position`.
    QList<TaskItem> toList() const;
    QList<TaskItem> mid(qsizetype position, qsizetype length = -1) const;

private:
    QList<TaskItem> m_source;
    QList<const TaskItem *> m_order;
};
