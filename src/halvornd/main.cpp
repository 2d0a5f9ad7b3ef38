#include "halvornd/server/Daemon.h"
#include "halvornd/server/DaemonOptions.h"

#include <QCoreApplication>
#include <QDir>

int main(int argc, char *argv[])
{
    Daemon::tuneMemory(argv);
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    Daemon daemon(DaemonOptions::parse(args, QDir::currentPath()));
    return daemon.run();
}
