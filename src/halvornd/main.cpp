#include "halvornd/server/Daemon.h"
#include "halvornd/server/DaemonOptions.h"
#include "platform/DescriptorLimit.h"

#include <QCoreApplication>
#include <QDir>

#include <cstdio>

int main(int argc, char *argv[])
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    const DaemonOptions options = DaemonOptions::parse(args, QDir::currentPath());
    // --version and --help answer at once: no restart for the memory setting.
    if (!options.help && !options.version)
        Daemon::tuneMemory(argv);
    // Every client connection takes a descriptor beside the files being
    // read and written: as many as the system allows, not the desktop's
    // usual 1024 (or less).
    const long limit = DescriptorLimit::raiseToHard();
    if (!options.help && !options.version && limit >= 0 && limit < DescriptorLimit::leastToServe) {
        std::fprintf(stderr, "halvornd: cannot serve: the limit of open files is %ld, below the %ld it needs\n", limit,
                     DescriptorLimit::leastToServe);
        return 1;
    }
    QCoreApplication app(argc, argv);
    Daemon daemon(options);
    return daemon.run();
}
