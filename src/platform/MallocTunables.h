#pragma once

#include <QByteArray>

// glibc's malloc settings (the GLIBC_TUNABLES variable, read once when a
// program starts). halvornd builds its whole model in memory at start; with
// malloc on transparent huge pages a first start at 100,000 headings takes
// about half the time, most of the rest being page faults. The setting must
// be in the environment the program starts with: Tarsel's launcher puts it
// there, so halvornd need not start itself a second time to take it.
class MallocTunables
{
public:
    static constexpr const char *variable = "GLIBC_TUNABLES";
    static constexpr const char *hugePages = "glibc.malloc.hugetlb=1";

    // `current` with malloc on huge pages added, unless it already names
    // the huge-page setting (a choice of the user's stands).
    static QByteArray withHugePages(const QByteArray &current);
    static bool namesHugePages(const QByteArray &current);
};
