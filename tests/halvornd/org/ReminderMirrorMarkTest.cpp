#include "halvornd/org/OrgDocument.h"
#include "orgtext/ReminderMirrorMark.h"

#include <QByteArray>

#include <gtest/gtest.h>

// The mark is read from a file's head by the line rules halvornd's parser
// shares, without a parse of the whole file. On each of these files it is
// found exactly where the parser's own keywords before the first heading
// hold it: verbatim blocks and environments, blocks a heading cuts short, a
// byte order mark, CR line ends, blanks and letter case.
TEST(ReminderMirrorMarkTest, TheHeadIsReadAsTheParserReadsIt)
{
    const struct
    {
        const char *name;
        QByteArray text;
        bool mirror;
    } cases[] = {
        {"plain", "#+TITLE: x\n#+HALVORN_MIRROR: reminders\n* PROJECT x\n", true},
        {"empty file", "", false},
        {"in a src block", "#+begin_src org\n#+HALVORN_MIRROR: reminders\n#+end_src\n* H\n", false},
        {"in a comment block, upper case", "#+BEGIN_COMMENT\n#+HALVORN_MIRROR: reminders\n#+END_COMMENT\n", false},
        {"in a LaTeX environment", "\\begin{verbatim}\n#+HALVORN_MIRROR: reminders\n\\end{verbatim}\n", false},
        {"block without an end", "#+begin_src org\n#+HALVORN_MIRROR: reminders\n* H\n", true},
        {"block ended past a heading", "#+begin_example\n#+HALVORN_MIRROR: reminders\n* H\n#+end_example\n", true},
        {"in a quote block", "#+begin_quote\n#+HALVORN_MIRROR: reminders\n#+end_quote\n", true},
        {"heading after a byte order mark", "\xEF\xBB\xBF* H\n#+HALVORN_MIRROR: reminders\n", false},
        {"heading after a tab", "**\tH\n#+HALVORN_MIRROR: reminders\n", false},
        {"a lone star is no heading", "*\n*x\n#+HALVORN_MIRROR: reminders\n", true},
        {"crlf with a heading", "* H\r\n#+HALVORN_MIRROR: reminders\r\n", false},
        {"last line ends in CR", "#+HALVORN_MIRROR: reminders\r", true},
        {"indented, tabs, any case", " \t#+halvorn_mirror:\tReminders \n", true},
        {"no blank after the colon", "#+HALVORN_MIRROR:reminders\n", true},
        {"no colon", "#+HALVORN_MIRROR reminders\n", false},
        {"more words", "#+HALVORN_MIRROR: reminders later\n", false},
        {"blank in the key", "#+HALVORN MIRROR: reminders\n", false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ReminderMirrorMark::isIn(c.text), c.mirror) << c.name;
        const OrgDocument doc(c.text);
        bool parsed = false;
        for (const OrgFileKeyword &k : doc.fileKeywords()) {
            parsed = parsed
                     || (k.line < doc.firstHeadingLine()
                         && doc.string(k.key).compare(ReminderMirrorMark::key(), Qt::CaseInsensitive) == 0
                         && doc.string(k.value).trimmed().compare(ReminderMirrorMark::value(), Qt::CaseInsensitive) == 0);
        }
        EXPECT_EQ(parsed, c.mirror) << c.name;
    }
}
