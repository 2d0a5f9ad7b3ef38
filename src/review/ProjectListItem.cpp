/*
 * Hashes the id alone, matching equality, so equal items hash alike.
 */
#include "review/ProjectListItem.h"

#include <QHashFunctions>

size_t qHash(const ProjectListItem &item, size_t seed)
{
    return qHash(item.id, seed);
}
