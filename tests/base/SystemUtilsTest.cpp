#include "support/FakePrograms.h"
#include "support/UrlRecorder.h"

#include "data/GTDReferenceModel.h"
#include "platform/Defaults.h"
#include "base/SystemUtils.h"
#include "support/TempHome.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include "support/LogCapture.h"

#include <gtest/gtest.h>

namespace {

// Members are built before SetUp and destroyed after TearDown, so both resets of Defaults happen
// while the temporary home is in place, and no setting passes from one test to the next.
class SystemUtilsTest : public ::testing::Test
{
protected:
    void SetUp() override { Defaults::resetForTesting(); }
    void TearDown() override { Defaults::resetForTesting(); }

    TempHome home;
    FakePrograms fakes;
};

} // namespace

TEST_F(SystemUtilsTest, EachTerminalGetsEditorLineAndPathAsSeparateArguments)
{
    struct Case
    {
        QString terminal;
        QString program;
        QStringList prefix;
    };
    // The prefix is what a terminal wants ahead of the command to run. For WezTerm the recorded
    // arguments are "start", "--", "nvim", "+12" and the path; Kitty takes the command with
    // nothing before it.
    const QList<Case> cases{
        {QStringLiteral("Ghostty"), QStringLiteral("ghostty"), {QStringLiteral("-e")}},
        {QStringLiteral("Kitty"), QStringLiteral("kitty"), {}},
        {QStringLiteral("Alacritty"), QStringLiteral("alacritty"), {QStringLiteral("-e")}},
        {QStringLiteral("WezTerm"), QStringLiteral("wezterm"), {QStringLiteral("start"), QStringLiteral("--")}},
        {QStringLiteral("Terminal"), QStringLiteral("x-terminal-emulator"), {QStringLiteral("-e")}},
        {QStringLiteral("GNOME Terminal"), QStringLiteral("gnome-terminal"), {QStringLiteral("--")}},
        {QStringLiteral("Konsole"), QStringLiteral("konsole"), {QStringLiteral("-e")}},
        {QStringLiteral("xterm"), QStringLiteral("xterm"), {QStringLiteral("-e")}},
    };
    // A quote, a space and a command substitution: none of them may be
    // interpreted by anything on the way.
    const QString marker = fakes.dir() + QStringLiteral("/pwned");
    // Were a shell to see this path, it would run the touch and leave the marker file behind; the
    // check after the loop looks for that, since the recorded arguments alone would not show a
    // command run on the side.
    const QString path = home.path() + QStringLiteral("/it's a $(touch ") + marker + QStringLiteral(").org");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.terminal.toStdString());
        fakes.addRecorder(c.program);
        ASSERT_TRUE(SystemUtils::openInEditor(path, 12, c.terminal, QStringLiteral("nvim")));
        ASSERT_TRUE(fakes.waitForCalls(c.program, 1));
        // Each program appears in one case, so its first call belongs to this one.
        EXPECT_EQ(fakes.calls(c.program).at(0), (c.prefix + QStringList{QStringLiteral("nvim"), QStringLiteral("+12"), path}));
    }
    EXPECT_FALSE(QFile::exists(marker));
}

TEST_F(SystemUtilsTest, EditorAndTerminalComeFromTheDefaultsAndTheEditorIsSplitIntoWords)
{
    // Ghostty is installed as well, so Kitty being started shows that the setting wins over the
    // first installed terminal.
    fakes.addRecorder(QStringLiteral("kitty"));
    fakes.addRecorder(QStringLiteral("ghostty"));
    Defaults::standard().setValue(QStringLiteral("editor.command"), QStringLiteral("nvim -u 'my init.lua'"));
    Defaults::standard().setValue(QStringLiteral("editor.terminal"), QStringLiteral("Kitty"));
    ASSERT_TRUE(SystemUtils::openInEditor(QStringLiteral("/tmp/Inbox.org"), 3));
    ASSERT_TRUE(fakes.waitForCalls(QStringLiteral("kitty"), 1));
    // The quotes of the setting group "my init.lua" into one argument and are gone themselves;
    // line and file follow the editor's own arguments.
    EXPECT_EQ(fakes.calls(QStringLiteral("kitty")).at(0),
              (QStringList{QStringLiteral("nvim"), QStringLiteral("-u"), QStringLiteral("my init.lua"), QStringLiteral("+3"),
                           QStringLiteral("/tmp/Inbox.org")}));

    // Without a terminal setting, the first supported one installed (here
    // Ghostty, first of all); without an editor setting, nvim.
    Defaults::standard().remove(QStringLiteral("editor.terminal"));
    Defaults::standard().remove(QStringLiteral("editor.command"));
    ASSERT_TRUE(SystemUtils::openInEditor(QStringLiteral("/tmp/Inbox.org"), 7));
    ASSERT_TRUE(fakes.waitForCalls(QStringLiteral("ghostty"), 1));
    EXPECT_EQ(fakes.calls(QStringLiteral("ghostty")).at(0),
              (QStringList{QStringLiteral("-e"), QStringLiteral("nvim"), QStringLiteral("+7"), QStringLiteral("/tmp/Inbox.org")}));
}

// Without a setting the terminal is the first supported one on the PATH,
// in the settings' order; with none installed, Ghostty (which then fails).
TEST_F(SystemUtilsTest, TheDefaultTerminalIsTheFirstInstalledOne)
{
    qputenv("PATH", fakes.dir().toUtf8());
    EXPECT_EQ(SystemUtils::defaultTerminal(), QStringLiteral("Ghostty"));
    // Listed from the back of the settings' order to the front: each program added outranks those
    // already there, so the answer has to change at every step. At the end all four are installed
    // and Kitty wins.
    const std::pair<QString, QString> installed[] = {
        {QStringLiteral("x-terminal-emulator"), QStringLiteral("Terminal")},
        {QStringLiteral("wezterm"), QStringLiteral("WezTerm")},
        {QStringLiteral("alacritty"), QStringLiteral("Alacritty")},
        {QStringLiteral("kitty"), QStringLiteral("Kitty")},
    };
    for (const auto &[program, terminal] : installed) {
        fakes.addRecorder(program);
        EXPECT_EQ(SystemUtils::defaultTerminal(), terminal) << program.toStdString();
    }
    // The stand-ins need the system's tools to record their calls.
    qputenv("PATH", fakes.dir().toUtf8() + ":/usr/bin:/bin");
    ASSERT_TRUE(SystemUtils::openInEditor(QStringLiteral("/tmp/Inbox.org"), 4));
    ASSERT_TRUE(fakes.waitForCalls(QStringLiteral("kitty"), 1));
    EXPECT_EQ(fakes.calls(QStringLiteral("kitty")).at(0),
              (QStringList{QStringLiteral("nvim"), QStringLiteral("+4"), QStringLiteral("/tmp/Inbox.org")}));
}

TEST_F(SystemUtilsTest, UnavailableOrUnknownTerminalsStartNothing)
{
    for (const QString &terminal : {QStringLiteral("iTerm"), QStringLiteral("iterm"), QStringLiteral("Hyper")})
        EXPECT_FALSE(SystemUtils::openInEditor(QStringLiteral("/tmp/a.org"), 1, terminal)) << terminal.toStdString();
    QString error;
    EXPECT_FALSE(SystemUtils::editorLaunch(QStringLiteral("iTerm"), {QStringLiteral("nvim")}, QStringLiteral("/a"), 1, &error));
    EXPECT_EQ(error, QStringLiteral("iTerm is not available on this system"));

    // A known terminal that is not installed.
    qputenv("PATH", fakes.dir().toUtf8());
    EXPECT_FALSE(SystemUtils::openInEditor(QStringLiteral("/tmp/a.org"), 1, QStringLiteral("Alacritty")));
}

TEST_F(SystemUtilsTest, ShellRunsTheCallersCommandLine)
{
    const ShellResult trimmed = SystemUtils::shell(QStringLiteral("printf '  hello\\n'"));
    EXPECT_EQ(trimmed.output, QStringLiteral("hello"));
    EXPECT_EQ(trimmed.exitCode, 0);

    EXPECT_EQ(SystemUtils::shell(QStringLiteral("echo oops >&2; exit 3")).exitCode, 3);
    // Standard error ends up in the same output as standard output, so a failing command brings
    // its message along with its exit code.
    EXPECT_EQ(SystemUtils::shell(QStringLiteral("echo oops >&2; exit 3")).output, QStringLiteral("oops"));

    const ShellResult env = SystemUtils::shell(QStringLiteral("printf '%s-%s' \"$TARSEL_A\" \"$HOME\""),
                                               QMap<QString, QString>{{QStringLiteral("TARSEL_A"), QStringLiteral("x")}});
    // The variables passed in are added to the inherited environment: TARSEL_A is set and HOME,
    // not mentioned in the map, still names the temporary home.
    EXPECT_EQ(env.output, QStringLiteral("x-") + home.path());

    // More than a pipe holds: collected while the child runs.
    const ShellResult big = SystemUtils::shell(QStringLiteral("head -c 300000 /dev/zero | tr '\\0' a"));
    // If the output were read after the child's exit, the child would block on a full pipe and the
    // parent would wait for it forever. Each zero byte becomes one "a", so there is nothing to
    // trim, and bytes and characters agree at 300,000.
    EXPECT_EQ(big.output.size(), 300000);

    // Output that is not UTF-8 reads as empty.
    EXPECT_EQ(SystemUtils::shell(QStringLiteral("printf '\\377\\376'")).output, QString());
}

TEST_F(SystemUtilsTest, AppleScriptIsUnavailable)
{
    QString error;
    EXPECT_FALSE(SystemUtils::runAppleScript(QStringLiteral("return 1"), &error));
    EXPECT_EQ(error, QStringLiteral("AppleScript is not available on this system"));
}

TEST_F(SystemUtilsTest, ReferencesOpenOnlyWithSafeSchemesAndNonExecutableFiles)
{
    UrlRecorder recorder;
    ASSERT_TRUE(home.writeFile(QStringLiteral("Docs/a.pdf"), "%PDF"));
    ASSERT_TRUE(home.writeFile(QStringLiteral("bin/run.sh"), "#!/bin/sh\n"));
    // setPermissions replaces the whole set, leaving the script readable and executable by its
    // owner; that makes the run.sh case below an executable file, which must not open.
    QFile::setPermissions(home.filePath(QStringLiteral("bin/run.sh")), QFile::ReadOwner | QFile::ExeOwner);

    struct Case
    {
        QString type;
        std::optional<QString> uri;
        std::optional<QUrl> opened;
    };
    const QList<Case> cases{
        {QStringLiteral("url"), QStringLiteral("https://example.org/a?b=1"), QUrl(QStringLiteral("https://example.org/a?b=1"))},
        {QStringLiteral("email"), QStringLiteral("mailto:a@example.org"), QUrl(QStringLiteral("mailto:a@example.org"))},
        {QStringLiteral("file"), QStringLiteral("~/Docs/a.pdf"), QUrl::fromLocalFile(home.filePath(QStringLiteral("Docs/a.pdf")))},
        {QStringLiteral("file"), QUrl::fromLocalFile(home.filePath(QStringLiteral("Docs/a.pdf"))).toString(),
         QUrl::fromLocalFile(home.filePath(QStringLiteral("Docs/a.pdf")))},
        {QStringLiteral("note"), QStringLiteral("~/Docs/a.pdf"), QUrl::fromLocalFile(home.filePath(QStringLiteral("Docs/a.pdf")))},
        {QStringLiteral("file"), QStringLiteral("~/bin/run.sh"), std::nullopt},
        {QStringLiteral("note"), QStringLiteral("note://abc"), std::nullopt},
        {QStringLiteral("event"), QStringLiteral("ical://event/1"), std::nullopt},
        {QStringLiteral("url"), QStringLiteral("javascript:alert(1)"), std::nullopt},
        {QStringLiteral("url"), QStringLiteral(""), std::nullopt},
        {QStringLiteral("url"), std::nullopt, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE((c.type + QLatin1Char(' ') + c.uri.value_or(QStringLiteral("<nil>"))).toStdString());
        recorder.opened.clear();
        EXPECT_EQ(SystemUtils::openReference(QStringLiteral("T"), c.type, c.uri), c.opened.has_value());
        if (c.opened) {
            ASSERT_EQ(recorder.opened.size(), 1);
            EXPECT_EQ(recorder.opened.at(0), *c.opened);
        } else {
            EXPECT_TRUE(recorder.opened.isEmpty());
        }
    }
}

TEST_F(SystemUtilsTest, ReferenceModelOpensByItsType)
{
    UrlRecorder recorder;
    GTDReferenceModel reference;
    reference.title = QStringLiteral("Site");
    reference.type = GTDReferenceType::url;
    reference.uri = QStringLiteral("http://example.org/");
    // Capturing starts before the call, and the whole text is compared below, so an added, missing
    // or reordered log line fails the test.
    LogCapture log;
    EXPECT_TRUE(SystemUtils::openReference(reference.title, GTDReferenceModel::typeText(reference.type), reference.uri));
    const QString out = log.text();
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(out, QStringLiteral("[OpenReference] Reference details:\n"
                                  "  - Title: Site\n"
                                  "  - Type: url\n"
                                  "  - URI: http://example.org/\n"
                                  "[OpenReference] Opening url: http://example.org/\n"
                                  "[OpenReference] Opening URL: http://example.org/\n"));
}

TEST(SystemUtilsWords, EditorCommandIsSplitLikeAShellWithoutExpanding)
{
    // Quotes and backslashes work as in a shell, and '' counts as an empty word, but nothing is
    // expanded: $HOME stays as written, and since "$(" does not group, "$(touch x)" falls apart at
    // its blank into "$(touch" and "x)".
    const QList<std::pair<QString, QStringList>> cases{
        {QStringLiteral("nvim"), {QStringLiteral("nvim")}},
        {QStringLiteral("  emacs   -nw  "), {QStringLiteral("emacs"), QStringLiteral("-nw")}},
        {QStringLiteral("vim -u 'my vimrc'"), {QStringLiteral("vim"), QStringLiteral("-u"), QStringLiteral("my vimrc")}},
        {QStringLiteral("vim \"a \\\"b\\\" $HOME\""), {QStringLiteral("vim"), QStringLiteral("a \"b\" $HOME")}},
        {QStringLiteral("vim a\\ b ''"), {QStringLiteral("vim"), QStringLiteral("a b"), QString()}},
        {QStringLiteral("vim $(touch x) `y`"), {QStringLiteral("vim"), QStringLiteral("$(touch"), QStringLiteral("x)"), QStringLiteral("`y`")}},
        {QString(), {}},
    };
    for (const auto &[command, words] : cases)
        EXPECT_EQ(SystemUtils::splitWords(command), words) << command.toStdString();
}

// The pickers offer the Linux terminals, the installed ones first; the
// terminal every opener uses is the stored one, else the first installed.
TEST_F(SystemUtilsTest, TerminalChoicesPutTheInstalledOnesFirst)
{
    qputenv("PATH", fakes.dir().toUtf8());
    // xterm is installed first, yet Konsole has to lead the list: installed terminals keep the
    // settings' order among themselves.
    fakes.addRecorder(QStringLiteral("xterm"));
    fakes.addRecorder(QStringLiteral("konsole"));
    const QStringList choices = SystemUtils::terminalChoices();
    EXPECT_EQ(choices.mid(0, 2), (QStringList{QStringLiteral("Konsole"), QStringLiteral("xterm")}));
    for (const char *offered : {"GNOME Terminal", "Kitty", "Alacritty", "WezTerm", "Ghostty", "Terminal"})
        EXPECT_TRUE(choices.contains(QLatin1String(offered))) << offered;
    EXPECT_FALSE(choices.contains(QStringLiteral("iTerm")));
    EXPECT_TRUE(SystemUtils::isTerminalInstalled(QStringLiteral("xterm")));
    EXPECT_FALSE(SystemUtils::isTerminalInstalled(QStringLiteral("Ghostty")));

    EXPECT_EQ(SystemUtils::chosenTerminal(), QStringLiteral("Konsole"));
    // xterm comes after Konsole in that order, so getting it back shows the stored choice at work.
    Defaults::standard().setValue(QStringLiteral("editor.terminal"), QStringLiteral("xterm"));
    EXPECT_EQ(SystemUtils::chosenTerminal(), QStringLiteral("xterm"));
    Defaults::standard().setValue(QStringLiteral("editor.terminal"), QString());
    EXPECT_EQ(SystemUtils::chosenTerminal(), QStringLiteral("Konsole")) << "an empty setting is no choice";
}
