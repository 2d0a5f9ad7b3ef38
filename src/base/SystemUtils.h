#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

// What a shell command printed (standard output and error together, trimmed)
// and how it exited.
struct ShellResult
{
    QString output;
    int exitCode = 0;
};

// The ways Tarsel reaches outside itself: a command line of the caller's own,
// opening an org file at a line in the user's terminal editor, and opening a
// reference with the desktop. Programs are always started with argument
// lists; nothing is typed into other windows.
class SystemUtils
{
public:
    // Runs `/bin/sh -c command` for callers that hold a command line of
    // their own; waits for it. `environment` adds to (and overrides) ours.
    static ShellResult shell(const QString &command,
                             const std::optional<QMap<QString, QString>> &environment = std::nullopt);

    // AppleScript does not exist here: always none, with the reason in `error`.
    static std::optional<QString> runAppleScript(const QString &source, QString *error = nullptr);
    static QString appleScriptUnavailable();

    // Opens `file` at `line` in the editor ("editor.command", default nvim)
    // inside the terminal ("editor.terminal", default defaultTerminal()).
    // False when the terminal is unknown or missing or could not be started.
    static bool openInEditor(const QString &file, int line, const std::optional<QString> &terminal = std::nullopt,
                             const std::optional<QString> &editor = std::nullopt);
    // The program and arguments that openInEditor starts; none for a terminal
    // this system cannot drive (`error` says why).
    static std::optional<QStringList> editorLaunch(const QString &terminal, const QStringList &editorWords,
                                                   const QString &file, int line, QString *error);

    // The first supported terminal installed here (Ghostty, Kitty,
    // Alacritty, WezTerm, then the desktop's x-terminal-emulator as
    // "Terminal", GNOME Terminal, Konsole, xterm); "Ghostty" when none is.
    static QString defaultTerminal();
    // The terminal every "Open in Editor" uses: the "editor.terminal"
    // setting, else defaultTerminal().
    static QString chosenTerminal();
    // The terminals this system can drive, the installed ones first (each
    // group in the order above), for the settings and onboarding pickers.
    static QStringList terminalChoices();
    // Whether the terminal's program is on the PATH.
    static bool isTerminalInstalled(const QString &terminal);

    // Splits an editor command into words the way a POSIX shell would
    // (blanks, single and double quotes, backslashes) without expanding
    // anything: no variables, no command substitution, no globbing.
    static QStringList splitWords(const QString &command);

    // Opens a reference by its type ("url", "file", "note", "email", "event")
    // with the desktop's handler. Only http, https, mailto and file URLs of
    // non-executable files are opened.
    static bool openReference(const QString &title, const QString &type, const std::optional<QString> &uri);
};
