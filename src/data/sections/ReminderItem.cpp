/*
 * Folds the fields' hashes into the seed one by one, so equal items hash alike.
 */
#include "data/sections/ReminderItem.h"

#include <QHashFunctions>

size_t qHash(const ReminderItem &item, size_t seed) noexcept
{
    QtPrivate::QHashCombine combine;
    seed = combine(seed, qHash(item.id));
    seed = combine(seed, qHash(item.title));
    seed = combine(seed, qHash(item.list));
    // A missing date adds a fixed hash.
    seed = combine(seed, item.dueDate ? qHash(*item.dueDate) : qHash(0));
    seed = combine(seed, qHash(item.isCompleted));
    return seed;
}
