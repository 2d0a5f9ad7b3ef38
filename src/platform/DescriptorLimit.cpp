/*
 * Reads and raises the soft descriptor limit and counts the descriptors in use; -1 from the limit
 * calls means either no limit or a failed call.
 */
#include "platform/DescriptorLimit.h"

#include <cerrno>
#include <dirent.h>
#include <sys/resource.h>

long DescriptorLimit::raiseToHard()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return -1;
    if (limit.rlim_cur < limit.rlim_max) {
        struct rlimit raised = limit;
        raised.rlim_cur = limit.rlim_max;
        if (::setrlimit(RLIMIT_NOFILE, &raised) == 0)
            limit = raised;
    }
    return limit.rlim_cur == RLIM_INFINITY ? -1 : long(limit.rlim_cur);
}

long DescriptorLimit::current()
{
    struct rlimit limit {};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return -1;
    return long(limit.rlim_cur);
}

long DescriptorLimit::openNow(long limit)
{
    DIR *dir = ::opendir("/proc/self/fd");
    // The listing needs a descriptor itself, so a failure for want of one counts as all in use.
    if (!dir)
        return errno == EMFILE || errno == ENFILE ? limit : -1;
    long open = 0;
    while (const dirent *entry = ::readdir(dir))
        if (entry->d_name[0] != '.')
            ++open;
    ::closedir(dir);
    // With 0, 1 and 2 open the listing shows four entries, giving 3.
    return open - 1; // the listing's own
}
