#pragma once

#include <QByteArray>
#include <QStringList>

// halvorn-bridge's command line: daemon, query <json>, status, version, help.
class BridgeCommandLine
{
public:
    // Runs the command named by the first argument after the program path;
    // returns the exit status.
    static int run(const QStringList &args);

    static QByteArray usageText();
    static QByteArray statusText();
};
