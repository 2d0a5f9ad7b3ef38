#include "bridge/BridgeCommandLine.h"
#include "bridge/BridgeLog.h"
#include "platform/DescriptorLimit.h"
#include "platform/SystemLog.h"

#include <QString>
#include <QStringList>
#include <malloc.h>

int main(int argc, char **argv)
{
    // Requests build and drop a few MB each; keep freed memory for the next
    // one instead of handing it back and faulting fresh pages in every time.
    mallopt(M_MMAP_THRESHOLD, 64 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    // Freed memory kept in two arenas, not one per worker thread: what a
    // large request took is then reused by the next on any thread, where an
    // arena of each thread's own would keep a copy of it per thread.
    mallopt(M_ARENA_MAX, 2);
    // Every client connection takes a descriptor beside the calendar,
    // reminder and contact files being read: as many as the system allows.
    DescriptorLimit::raiseToHard();
    SystemLog::open(QStringLiteral("halvorn-bridge"));
    SystemLog::alsoWriteTo([](SystemLog::Level, const QString &message) { BridgeLog::write(message); });
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    return BridgeCommandLine::run(args);
}
