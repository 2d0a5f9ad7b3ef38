/*
 * Joins the huge-page setting to a colon-separated list: "a=1" becomes
 * "a=1:glibc.malloc.hugetlb=1", an empty list the setting alone.
 */
#include "platform/MallocTunables.h"

bool MallocTunables::namesHugePages(const QByteArray &current)
{
    return current.contains("glibc.malloc.hugetlb");
}

QByteArray MallocTunables::withHugePages(const QByteArray &current)
{
    if (namesHugePages(current))
        return current;
    return current.isEmpty() ? QByteArray(hugePages) : current + ':' + hugePages;
}
