#pragma once

#include <QString>
#include <QStringList>
#include <cstdio>
#include <optional>

// What the running build is, and the command-line options that print it.
// Each value is computed on first use and then fixed for the process.
class BuildInfo
{
public:
    // The VERSION resource, trimmed; "1.0.0" when it is missing or unreadable.
    static QString version();
    // The VERSION resource, trimmed; none when it is missing or unreadable.
    static std::optional<QString> versionResource();
    // The commit count taken when the program was built; the local date and
    // hour ("yyyyMMdd.HH") when the build had no git repository.
    static QString buildNumber();
    // version + " (Build " + buildNumber + ")"
    static QString fullVersion();
    // Local date and time of first use, "yyyy-MM-dd HH:mm:ss".
    static QString buildDate();

    // Acts on the first of --version, --build-info, --reset-toolbar, --help
    // found among the arguments (in that order of precedence), printing to
    // `out`. Returns true when one was handled; the program then exits with 0.
    static bool handleCommandLine(const QStringList &arguments, FILE *out = stdout);
};
