#pragma once

#include <QString>
#include <QStringList>

// The daemon's command line. Tolerant by design: the supervisor restarts a
// child that exits non-zero, so nothing here ever fails; unknown options are
// collected as warnings and ignored.
class DaemonOptions
{
public:
    bool http = false;
    bool reminders = false;
    int verbosity = 0;          // 0 info, 1 one line per request, 2 debug
    bool noWatch = false;
    bool reindex = false;
    bool check = false;
    bool help = false;
    bool version = false;
    QString configPath;         // empty: <conf>/config.yaml
    QString root;               // empty: from the configuration
    QString cacheDir;           // resolved, never empty after parse()
    QString socketPath;         // resolved, never empty after parse()
    QStringList warnings;

    // Parses argv without the program name. Relative paths are resolved
    // against workingDir; defaults follow $HOME.
    static DaemonOptions parse(const QStringList &args, const QString &workingDir);

    static QString usage();
};
