/*
 * Works out the version, build number and dates of the running program and answers the
 * command-line options that print them. Each value sits in a function-local static, so the first
 * caller computes it and later callers get the same text. fullVersion() is put together from
 * version() and buildNumber(), and handleCommandLine() prints all of them through print(),
 * flushing once at the end.
 */
#include "base/BuildInfo.h"

#include "platform/Defaults.h"
#include "base/BuildNumber.h"
#include "base/Resources.h"

#include <QDateTime>
#include <QFile>

namespace {

void print(FILE *out, const QString &line)
{
    // The line goes out as UTF-8 with its newline in one write, and the length comes from the byte
    // array. Flushing is left to handleCommandLine().
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), out);
}

} // namespace

std::optional<QString> BuildInfo::versionResource()
{
    QFile file(Resources::filePath(QStringLiteral("VERSION")));
    // None means that the file could not be opened. A file that opens but holds just white space
    // gives an empty text instead, which value_or() in version() does not replace.
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return QString::fromUtf8(file.readAll()).trimmed();
}

QString BuildInfo::version()
{
    // A local static is set up once, also when several threads ask at the same time, so the
    // resource is read a single time here.
    static const QString value = versionResource().value_or(QStringLiteral("1.0.0"));
    return value;
}

QString BuildInfo::buildNumber()
{
    static const QString value = [] {
        // TARSEL_BUILD_NUMBER has to be a string literal, possibly an empty one, or QStringLiteral
        // does not compile.
        const QString counted = QStringLiteral(TARSEL_BUILD_NUMBER).trimmed();
        if (!counted.isEmpty())
            return counted;
        // The hour is the 24-hour one: 14:05 on 3 March 2025 gives "20250303.14".
        return QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd.HH"));
    }();
    return value;
}

QString BuildInfo::fullVersion()
{
    // With version "1.0.0" and build number "412" this gives "1.0.0 (Build 412)".
    static const QString value = version() + QStringLiteral(" (Build ") + buildNumber()
                                 + QLatin1Char(')');
    return value;
}

QString BuildInfo::buildDate()
{
    static const QString value =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return value;
}

bool BuildInfo::handleCommandLine(const QStringList &arguments, FILE *out)
{
    // The order of these branches is the order of precedence, not the order typed: "--help
    // --version" prints the version alone. An argument has to match in full, so "--version=1" is
    // not taken.
    if (arguments.contains(QStringLiteral("--version"))) {
        print(out, QStringLiteral("Tarsel ") + version());
    } else if (arguments.contains(QStringLiteral("--build-info"))) {
        print(out, QStringLiteral("Tarsel Build Information"));
        print(out, QStringLiteral("Version: ") + version());
        print(out, QStringLiteral("Build: ") + buildNumber());
        print(out, QStringLiteral("Built: ") + buildDate());
        print(out, QStringLiteral("Full: ") + fullVersion());
    } else if (arguments.contains(QStringLiteral("--reset-toolbar"))) {
        print(out, QStringLiteral("\U0001F527 Resetting TasksView toolbar order..."));
        Defaults &defaults = Defaults::standard();
        defaults.remove(QStringLiteral("taskToolbarOrder"));
        // Written out at once, because the program ends right after this option is handled.
        defaults.sync();
        print(out, QStringLiteral("\u2705 Toolbar order reset complete!"));
        print(out, QStringLiteral("\U0001F4A1 Launch Tarsel normally to see the default toolbar order"));
    } else if (arguments.contains(QStringLiteral("--help"))) {
        const char *const lines[] = {
            "Tarsel - Getting Things Done with your org-mode files",
            "",
            "Usage: tarsel [options]",
            "",
            "Options:",
            "  --version        Show version number",
            "  --build-info     Show detailed build information",
            "  --reset-toolbar  Reset TasksView toolbar to default order",
            "  --help           Show this help message",
            "",
            "Starting tarsel while it runs brings its window forward.",
            "Global hotkeys (Super+Shift+G and Ctrl+Alt+C: Quick Capture; Super+Shift+U: Universal",
            "Window) need an X11 session; under Wayland they are off. A hotkey another program",
            "already uses is left out and named in the log.",
            "Log: ~/.cache/tarsel/tarsel.log and the system log (journalctl -t tarsel);",
            "the daemons log to ~/.cache/halvorn/.",
        };
        for (const char *line : lines)
            print(out, QString::fromUtf8(line));
    } else {
        // Returning here leaves the output untouched, and the caller goes on with a normal start.
        return false;
    }
    // One flush covers every line printed above.
    std::fflush(out);
    return true;
}
