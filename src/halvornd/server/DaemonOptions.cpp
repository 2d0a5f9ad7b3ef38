/*
 * Turns the argument list into a DaemonOptions value without ever failing: what it can't use
 * becomes a warning, and parsing goes on. One pass over the arguments sets flags and resolves
 * paths, then a second step fills in the paths still empty and caps the verbosity. The root alone
 * among the paths may stay empty, which leaves the choice to the configuration.
 */
#include "halvornd/server/DaemonOptions.h"

#include <QDir>

namespace {

// Makes a path absolute and tidy. An empty path stays empty, because parse() takes that as "not
// given" and puts the default there.
QString resolved(const QString &path, const QString &workingDir)
{
    if (path.isEmpty())
        return path;
    QString p = path;
    // Must come before the relative check, since "~/org" counts as relative. With mid(1) it
    // becomes the home folder plus "/org"; "~name/org" is not expanded and ends up under
    // workingDir.
    if (p == QLatin1String("~") || p.startsWith(QLatin1String("~/")))
        p = QDir::homePath() + p.mid(1);
    if (QDir::isRelativePath(p))
        p = QDir(workingDir).absoluteFilePath(p);
    // Works on the text alone: "/a/b/../c" becomes "/a/c", and symbolic links are not followed.
    return QDir::cleanPath(p);
}

} // namespace

DaemonOptions DaemonOptions::parse(const QStringList &args, const QString &workingDir)
{
    DaemonOptions o;
    for (int i = 0; i < args.size(); ++i) {
        const QString &arg = args.at(i);
        // A bare "--" doesn't end the options here: it only gives a warning, and the arguments
        // after it are parsed as usual.
        if (!arg.startsWith(QLatin1Char('-')) || arg == QLatin1String("-") || arg == QLatin1String("--")) {
            o.warnings << QStringLiteral("ignoring unknown option '%1'").arg(arg);
            continue;
        }
        QString name = arg.mid(arg.startsWith(QLatin1String("--")) ? 2 : 1);
        QString value;
        bool hasValue = false;
        // Splits at the first "=", so "--root=/a=b" gives the name "root" and the value "/a=b".
        const qsizetype eq = name.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            value = name.mid(eq + 1);
            name = name.left(eq);
            hasValue = true;
        }
        // Supports both "--root=/a" and "--root /a". The second form moves i on, so the loop
        // doesn't read the value again as an option. With nothing left to take, it warns and
        // returns an empty string, which for the cache, socket and configuration paths leads to
        // the default.
        auto takeValue = [&]() -> QString {
            if (hasValue)
                return value;
            if (i + 1 < args.size())
                return args.at(++i);
            o.warnings << QStringLiteral("option '%1' needs a value").arg(arg);
            return {};
        };

        // Verbosity only ever rises: "-vv" counts two letters and gives 2, and a later "-v" leaves
        // it at 2. The counted form needs a single dash, so "--vv" is unknown.
        if (name == QLatin1String("http"))
            o.http = true;
        else if (name == QLatin1String("reminders"))
            o.reminders = true;
        else if (name == QLatin1String("verbose"))
            o.verbosity = std::max(o.verbosity, 1);
        else if (!name.isEmpty() && name.count(QLatin1Char('v')) == name.size() && !arg.startsWith(QLatin1String("--")))
            o.verbosity = std::max(o.verbosity, int(name.size())); // -v, -vv
        else if (name == QLatin1String("no-watch"))
            o.noWatch = true;
        else if (name == QLatin1String("reindex"))
            o.reindex = true;
        else if (name == QLatin1String("check"))
            o.check = true;
        else if (name == QLatin1String("help") || name == QLatin1String("h"))
            o.help = true;
        else if (name == QLatin1String("version"))
            o.version = true;
        else if (name == QLatin1String("config"))
            o.configPath = resolved(takeValue(), workingDir);
        else if (name == QLatin1String("root"))
            o.root = resolved(takeValue(), workingDir);
        else if (name == QLatin1String("cache-dir"))
            o.cacheDir = resolved(takeValue(), workingDir);
        else if (name == QLatin1String("socket"))
            o.socketPath = resolved(takeValue(), workingDir);
        else
            o.warnings << QStringLiteral("ignoring unknown option '%1'").arg(arg);
    }
    // The cache folder must be settled before the socket path, whose default lies inside it:
    // "--cache-dir /tmp/h" alone gives "/tmp/h/halvorn.sock".
    if (o.cacheDir.isEmpty())
        o.cacheDir = QDir::homePath() + QStringLiteral("/.cache/halvorn");
    if (o.socketPath.isEmpty())
        o.socketPath = o.cacheDir + QStringLiteral("/halvorn.sock");
    if (o.configPath.isEmpty())
        o.configPath = QDir::homePath() + QStringLiteral("/.config/halvorn/config.yaml");
    // The count of letters has no upper limit, so "-vvvv" is brought down to 2, the highest level
    // in use.
    o.verbosity = std::min(o.verbosity, 2);
    return o;
}

// This text is written by hand, apart from the option chain in parse(); a new option or a changed
// default has to be entered in both.
QString DaemonOptions::usage()
{
    return QStringLiteral(
        "Usage: halvornd [options]\n"
        "\n"
        "The GTD daemon: serves org files under the GTD root over a Unix socket\n"
        "and keeps the SQLite index and metrics file current.\n"
        "\n"
        "  --reminders         keep the Reminders mirror current\n"
        "  --http              accepted; no HTTP interface in this version\n"
        "  -v, --verbose       one log line per request (-vv: debug)\n"
        "  --config PATH       configuration file (default ~/.config/halvorn/config.yaml)\n"
        "  --root PATH         GTD root of the default workspace\n"
        "  --cache-dir PATH    folder for socket, index, gtd.json and lock\n"
        "  --socket PATH       socket path (default <cache-dir>/halvorn.sock)\n"
        "  --no-watch          no file-system watcher; rely on stat sweeps\n"
        "  --reindex           rebuild the index and gtd.json, then exit\n"
        "  --check             scan, report files, tasks, the configuration, unreadable files, parse\n"
        "                      warnings and duplicate ids, then exit\n"
        "  --version           print the version and exit\n"
        "  --help              print this help and exit\n");
}
