/*
 * Starts outside programs: shell commands, a terminal running an editor, and the desktop's URL
 * handler. To open an editor, the terminal and editor texts are resolved from argument, stored
 * setting or default, and editorLaunch turns them into an argument list that is started detached.
 * For a reference, the type decides how its text becomes a URL, and refusalReason judges that URL
 * before the desktop gets it. Failures come back as false, none or exit code 1, with the reason in
 * the log or in `error`.
 */
#include "base/SystemUtils.h"

#include "platform/Defaults.h"
#include "base/Logger.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <utility>
#include <QStringDecoder>
#include <QUrl>

namespace {

// A given value wins even when it is empty, while an empty stored setting counts as unset. So an
// editor passed as "" is not replaced by the default and ends in "No editor command".
QString settingOr(const std::optional<QString> &given, const QString &key, const QString &fallback)
{
    if (given)
        return *given;
    const std::optional<QString> stored = Defaults::standard().string(key);
    return stored && !stored->isEmpty() ? *stored : fallback;
}

QString expandTilde(const QString &path)
{
    if (path == QLatin1String("~"))
        return QDir::homePath();
    if (path.startsWith(QLatin1String("~/")))
        return QDir::homePath() + path.mid(1);
    return path;
}

// Why a URL may not be handed to the desktop, or empty when it may.
QString refusalReason(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
        return {};
    if (scheme != QLatin1String("file"))
        return QStringLiteral("scheme not allowed");
    // Both tests follow symbolic links, so a link to a program is refused like the program.
    // Folders usually carry the execute bit too; isFile keeps them from being refused for it.
    const QFileInfo info(url.toLocalFile());
    if (info.isFile() && info.isExecutable())
        return QStringLiteral("executable file");
    return {};
}

} // namespace

// Blocks the calling thread until the command exits, with no time limit, as both waits take -1. A
// shell that cannot be started gives the same result as a command that prints nothing and exits
// with 1.
ShellResult SystemUtils::shell(const QString &command, const std::optional<QMap<QString, QString>> &environment)
{
    QProcess process;
    process.setProgram(QStringLiteral("/bin/sh"));
    process.setArguments({QStringLiteral("-c"), command});
    process.setProcessChannelMode(QProcess::MergedChannels);
    // A command that reads standard input gets end of file at once instead of waiting for input
    // that nobody sends.
    process.setStandardInputFile(QProcess::nullDevice());
    if (environment) {
        // setProcessEnvironment replaces the child's whole environment, so the inherited one is
        // copied first and the caller's entries laid over it; otherwise PATH and HOME would be
        // lost.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (auto it = environment->cbegin(); it != environment->cend(); ++it)
            env.insert(it.key(), it.value());
        process.setProcessEnvironment(env);
    }
    process.start();
    if (!process.waitForStarted(-1)) {
        Logger::log(QStringLiteral("[SystemUtils] Shell error: ") + process.errorString());
        return {QString(), 1};
    }
    // QProcess drains the pipe while it waits, so a child that writes more
    // than a pipe holds does not stall.
    process.waitForFinished(-1);
    const QByteArray bytes = process.readAll();
    // Output that is not valid UTF-8 is dropped whole rather than passed on with replacement
    // characters; the exit code is still returned. The conversion runs when the result is assigned
    // to `output`, so hasError has to be asked after that.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString output = decoder(bytes);
    if (decoder.hasError())
        output.clear();
    return {output.trimmed(), process.exitCode()};
}

QString SystemUtils::appleScriptUnavailable()
{
    return QStringLiteral("AppleScript is not available on this system");
}

std::optional<QString> SystemUtils::runAppleScript(const QString &, QString *error)
{
    Logger::log(QStringLiteral("[SystemUtils] AppleScript error: ") + appleScriptUnavailable());
    if (error)
        *error = appleScriptUnavailable();
    return std::nullopt;
}

std::optional<QStringList> SystemUtils::editorLaunch(const QString &terminal, const QStringList &editorWords,
                                                     const QString &file, int line, QString *error)
{
    QStringList launch;
    if (terminal == QLatin1String("Ghostty"))
        launch = {QStringLiteral("ghostty"), QStringLiteral("-e")};
    else if (terminal == QLatin1String("Kitty"))
        launch = {QStringLiteral("kitty")};
    else if (terminal == QLatin1String("Alacritty"))
        launch = {QStringLiteral("alacritty"), QStringLiteral("-e")};
    else if (terminal == QLatin1String("WezTerm"))
        launch = {QStringLiteral("wezterm"), QStringLiteral("start"), QStringLiteral("--")};
    else if (terminal == QLatin1String("Terminal"))
        launch = {QStringLiteral("x-terminal-emulator"), QStringLiteral("-e")};
    else if (terminal == QLatin1String("GNOME Terminal"))
        launch = {QStringLiteral("gnome-terminal"), QStringLiteral("--")};
    else if (terminal == QLatin1String("Konsole"))
        launch = {QStringLiteral("konsole"), QStringLiteral("-e")};
    else if (terminal == QLatin1String("xterm"))
        launch = {QStringLiteral("xterm"), QStringLiteral("-e")};
    else if (terminal == QLatin1String("iTerm")) {
        *error = QStringLiteral("iTerm is not available on this system");
        return std::nullopt;
    } else {
        *error = QStringLiteral("Unknown terminal: ") + terminal;
        return std::nullopt;
    }
    if (editorWords.isEmpty()) {
        *error = QStringLiteral("No editor command");
        return std::nullopt;
    }
    launch += editorWords;
    launch.append(QStringLiteral("+") + QString::number(line));
    launch.append(file);
    return launch;
}

namespace {

// The terminals openInEditor can drive, by name and program, in the order
// the default is picked.
const std::pair<const char *, const char *> kTerminals[] = {
    {"Ghostty", "ghostty"},     {"Kitty", "kitty"},
    {"Alacritty", "alacritty"}, {"WezTerm", "wezterm"},
    {"Terminal", "x-terminal-emulator"}, {"GNOME Terminal", "gnome-terminal"},
    {"Konsole", "konsole"},     {"xterm", "xterm"},
};

} // namespace

QString SystemUtils::defaultTerminal()
{
    for (const auto &[name, program] : kTerminals) {
        if (!QStandardPaths::findExecutable(QLatin1String(program)).isEmpty())
            return QLatin1String(name);
    }
    return QStringLiteral("Ghostty");
}

// The default is an ordinary argument, so the PATH is searched even when a setting exists. A
// stored name is not checked here; editorLaunch rejects one it does not know.
QString SystemUtils::chosenTerminal()
{
    return settingOr(std::nullopt, QStringLiteral("editor.terminal"), defaultTerminal());
}

// One pass fills two lists, so both keep the table's order: with just Kitty and xterm installed,
// the result begins Kitty, xterm, Ghostty, Alacritty.
QStringList SystemUtils::terminalChoices()
{
    QStringList installed;
    QStringList missing;
    for (const auto &[name, program] : kTerminals)
        (QStandardPaths::findExecutable(QLatin1String(program)).isEmpty() ? missing : installed)
            .append(QLatin1String(name));
    return installed + missing;
}

bool SystemUtils::isTerminalInstalled(const QString &terminal)
{
    for (const auto &[name, program] : kTerminals) {
        if (terminal == QLatin1String(name))
            return !QStandardPaths::findExecutable(QLatin1String(program)).isEmpty();
    }
    return false;
}

// `inWord` tells an empty word from no word, which the collected text alone cannot: nvim '' gives
// two words, the second empty, while trailing blanks add none. Quoted parts join what touches
// them, so a"b c"d is the one word ab cd. An unclosed quote runs to the end of the text.
QStringList SystemUtils::splitWords(const QString &command)
{
    QStringList words;
    QString word;
    bool inWord = false;
    for (qsizetype i = 0; i < command.size(); ++i) {
        const QChar c = command.at(i);
        if (c == QLatin1Char('\'')) {
            inWord = true;
            for (++i; i < command.size() && command.at(i) != QLatin1Char('\''); ++i)
                word += command.at(i);
        } else if (c == QLatin1Char('"')) {
            inWord = true;
            for (++i; i < command.size() && command.at(i) != QLatin1Char('"'); ++i) {
                const QChar d = command.at(i);
                // Between double quotes a backslash is dropped just before the four listed
                // characters: "\$x" gives $x, while "\d" keeps both characters.
                if (d == QLatin1Char('\\') && i + 1 < command.size()
                    && QStringLiteral("\"\\$`").contains(command.at(i + 1)))
                    word += command.at(++i);
                else
                    word += d;
            }
        } else if (c == QLatin1Char('\\')) {
            inWord = true;
            if (i + 1 < command.size())
                word += command.at(++i);
        } else if (c.isSpace()) {
            if (inWord)
                words.append(word);
            word.clear();
            inWord = false;
        } else {
            inWord = true;
            word += c;
        }
    }
    if (inWord)
        words.append(word);
    return words;
}

// True means the terminal process was started, not that the editor opened the file: it runs
// detached and its exit status is not seen.
bool SystemUtils::openInEditor(const QString &file, int line, const std::optional<QString> &terminal,
                               const std::optional<QString> &editor)
{
    const QString terminalName = terminal ? *terminal : chosenTerminal();
    const QString editorText = settingOr(editor, QStringLiteral("editor.command"), QStringLiteral("nvim"));

    // The log shows the command as a shell would read it; the programs
    // themselves get separate arguments.
    QString quoted = file;
    // Closes the quoted string, adds an escaped quote and reopens it: it's.org is logged as
    // 'it'\''s.org'.
    quoted.replace(QLatin1String("'"), QLatin1String("'\\''"));
    const QString command = editorText + QStringLiteral(" +") + QString::number(line) + QStringLiteral(" '") + quoted
                            + QStringLiteral("'");
    Logger::log(QStringLiteral("[OpenInEditor] terminal=") + terminalName + QStringLiteral(" command=") + command);

    QString error;
    const std::optional<QStringList> launch =
        editorLaunch(terminalName, splitWords(editorText), file, line, &error);
    if (!launch) {
        Logger::log(QStringLiteral("[OpenInEditor] ") + error);
        return false;
    }
    const QString program = QStandardPaths::findExecutable(launch->first());
    if (program.isEmpty()) {
        Logger::log(QStringLiteral("[OpenInEditor] ") + launch->first() + QStringLiteral(" was not found on the PATH"));
        return false;
    }
    if (!QProcess::startDetached(program, launch->mid(1))) {
        Logger::log(QStringLiteral("[OpenInEditor] Failed to start ") + program);
        return false;
    }
    return true;
}

// Each type's branch just builds `url`; the checks after them are shared, so a new type has to
// reach them too. True means the URL was handed over, not that something opened.
bool SystemUtils::openReference(const QString &title, const QString &type, const std::optional<QString> &uri)
{
    const QString tag = QStringLiteral("[OpenReference] ");
    Logger::log(tag + QStringLiteral("Reference details:"));
    Logger::log(QStringLiteral("  - Title: ") + title);
    Logger::log(QStringLiteral("  - Type: ") + type);
    Logger::log(QStringLiteral("  - URI: ") + (uri ? *uri : QStringLiteral("<nil>")));
    if (!uri || uri->isEmpty()) {
        Logger::log(tag + QStringLiteral("⚠️ No URI for reference: ") + title);
        return false;
    }
    const QString text = *uri;
    Logger::log(tag + QStringLiteral("Opening ") + type + QStringLiteral(": ") + text);

    QUrl url;
    // Sets `url` through the reference capture. fromLocalFile keeps characters such as # in the
    // path, where parsing ~/a#1.txt as a URL would cut the name at the #.
    auto localPath = [&](const QString &label) {
        const QString path = expandTilde(text);
        Logger::log(tag + label + path);
        url = QUrl::fromLocalFile(path);
    };
    if (type == QLatin1String("url")) {
        Logger::log(tag + QStringLiteral("Opening URL: ") + text);
        url = QUrl(text, QUrl::StrictMode);
    } else if (type == QLatin1String("file")) {
        if (text.startsWith(QLatin1String("file://"))) {
            url = QUrl(text, QUrl::StrictMode);
            Logger::log(tag + QStringLiteral("Opening file URL directly: ") + url.toString());
        } else {
            localPath(QStringLiteral("Opening file path: "));
        }
    } else if (type == QLatin1String("note")) {
        Logger::log(tag + QStringLiteral("Opening note: ") + text);
        if (text.startsWith(QLatin1String("note://")) || text.startsWith(QLatin1String("file://")))
            url = QUrl(text, QUrl::StrictMode);
        else
            localPath(QStringLiteral("Expanded note path: "));
    } else if (type == QLatin1String("email")) {
        Logger::log(tag + QStringLiteral("Opening email: ") + text);
        url = QUrl(text, QUrl::StrictMode);
    } else {
        // Types that match none of the names above land here, not just "event", and their text has
        // to be a full URL.
        Logger::log(tag + QStringLiteral("Opening event: ") + text);
        url = QUrl(text, QUrl::StrictMode);
    }

    if (!url.isValid() || url.isEmpty()) {
        Logger::log(tag + QStringLiteral("⚠️ Failed to create URL from: ") + text);
        return false;
    }
    // Judges the finished URL, not the type, so an "email" reference holding a file URL still
    // meets the file rules.
    const QString refusal = refusalReason(url);
    if (!refusal.isEmpty()) {
        Logger::log(tag + QStringLiteral("⚠️ Not opening ") + url.toString() + QStringLiteral(" (") + refusal
                            + QStringLiteral(")"));
        return false;
    }
    QDesktopServices::openUrl(url);
    return true;
}
