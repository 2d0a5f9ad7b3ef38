/*
 * Checks how org markup in a title is reduced to the text a user reads, which link targets are
 * found in it, and which of those become a URL to open. The tests call functions of OrgInlineText
 * on literal strings, so they need no window and no setup, and can run in either order.
 */
#include "kit/OrgInlineText.h"

#include <gtest/gtest.h>

namespace {

// One title as written in org, and the text expected on screen, both UTF-8.
struct ShownCase {
    const char *title;
    const char *shown;
};

TEST(OrgInlineText, ShowsLinksAndEmphasisAsOrgDoes)
{
    const ShownCase cases[] = {
        // links
        {"Review [[https://example.org/issue/1131][#1131]] today", "Review #1131 today"},
        {"[[https://example.org/a_b/c]]", "https://example.org/a_b/c"},
        {"Read [[file:notes.org][the *notes*]]", "Read the notes"},
        {"[[id:4f2a][one]] and [[id:77][two]]", "one and two"},
        {"[[https://x.org/path][]]", "https://x.org/path"},
        {"Unclosed [[https://x.org][half", "Unclosed [[https://x.org][half"},
        {"Unclosed [[https://x.org", "Unclosed [[https://x.org"},
        {"Cookie [2/3] and [#A] stay", "Cookie [2/3] and [#A] stay"},
        {"[[a][b]][[c]]", "bc"},
        // emphasis
        {"Fix *the* bug", "Fix the bug"},
        {"*bold start* end", "bold start end"},
        {"An /italic/, then", "An italic, then"},
        {"Run =make check= now", "Run make check now"},
        {"Keep ~*raw*~ as is", "Keep *raw* as is"},
        {"=a /b/ c=", "a /b/ c"},
        {"*/both/*", "both"},
        {"(=code=)", "(code)"},
        // not emphasis: markers inside words, around spaces, alone
        {"2*3*4 and a/b/c", "2*3*4 and a/b/c"},
        {"x = y = z", "x = y = z"},
        {"* not bold *", "* not bold *"},
        {"path/to/file and /usr/bin", "path/to/file and /usr/bin"},
        {"snake_case_name", "snake_case_name"},
        {"a=b=c", "a=b=c"},
        {"~", "~"},
        {"", ""},
        {"Plain title", "Plain title"},
    };
    // The title is printed on failure and the loop goes on, so one run shows every row that
    // breaks.
    for (const ShownCase &c : cases)
        EXPECT_EQ(OrgInlineText::shown(QString::fromUtf8(c.title)), QString::fromUtf8(c.shown)) << c.title;
}

TEST(OrgInlineText, ListsLinkTargetsAndWhichOpen)
{
    // Covers a described web link, an id link without a description, a mail link and a file link
    // with a position after "::". The targets are expected in title order, with the "::12" still
    // attached.
    const QString title = QStringLiteral("[[https://example.org/issue/1131][#1131]] see [[id:4f2a]] "
                                         "and [[mailto:a@example.org][mail]] [[file:/tmp/x.pdf::12][pdf]]");
    EXPECT_EQ(OrgInlineText::linkTargets(title),
              (QStringList{QStringLiteral("https://example.org/issue/1131"), QStringLiteral("id:4f2a"),
                           QStringLiteral("mailto:a@example.org"), QStringLiteral("file:/tmp/x.pdf::12")}));
    EXPECT_EQ(OrgInlineText::followableUrl(QStringLiteral("https://example.org/issue/1131")),
              QUrl(QStringLiteral("https://example.org/issue/1131")));
    EXPECT_EQ(OrgInlineText::followableUrl(QStringLiteral("mailto:a@example.org")),
              QUrl(QStringLiteral("mailto:a@example.org")));
    // The "::12" is dropped here, since the local file URL holds a path alone:
    // "file:/tmp/x.pdf::12" gives /tmp/x.pdf.
    EXPECT_EQ(OrgInlineText::followableUrl(QStringLiteral("file:/tmp/x.pdf::12")),
              QUrl::fromLocalFile(QStringLiteral("/tmp/x.pdf")));
    for (const char *closed : {"id:4f2a", "file:notes.org", "*Heading", "https://", "javascript:alert(1)", "notes.org"})
        EXPECT_TRUE(OrgInlineText::followableUrl(QString::fromUtf8(closed)).isEmpty()) << closed;
    // The description is shown without its emphasis, then the raw target follows: "*x*" becomes
    // "x".
    EXPECT_EQ(OrgInlineText::linksToolTip(QStringLiteral("A [[https://x.org][*x*]] b")),
              QStringLiteral("x: https://x.org"));
    EXPECT_TRUE(OrgInlineText::linksToolTip(QStringLiteral("no links")).isEmpty());
}

} // namespace
