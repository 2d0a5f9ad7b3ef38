#include "support/DescriptorSlots.h"

#include <QFile>

#include <cstdlib>
#include <dirent.h>
#include <set>

long DescriptorSlots::limitLeaving(const QString &fdFolder, int free)
{
    DIR *dir = ::opendir(QFile::encodeName(fdFolder).constData());
    if (!dir)
        return -1;
    const int own = ::dirfd(dir);
    const bool self = fdFolder == QLatin1String("/proc/self/fd");
    std::set<long> used;
    while (const dirent *entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        const long number = std::strtol(entry->d_name, nullptr, 10);
        if (!self || number != own) // the listing's own descriptor is gone after it
            used.insert(number);
    }
    ::closedir(dir);
    // Walks the numbers from 0: the limit is the first unused number after
    // `free` unused ones.
    long unused = 0;
    for (long number = 0;; ++number) {
        if (used.count(number))
            continue;
        if (unused == free)
            return number;
        ++unused;
    }
}
