#include "bridge/BridgeCommandLine.h"
#include "platform/SystemLog.h"

#include <QString>
#include <QStringList>

int main(int argc, char **argv)
{
    SystemLog::open(QStringLiteral("halvorn-bridge"));
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args.append(QString::fromLocal8Bit(argv[i]));
    return BridgeCommandLine::run(args);
}
