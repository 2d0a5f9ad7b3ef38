#include "orgtext/OrgVerbatimBlocks.h"

#include <QByteArray>
#include <QList>

#include <algorithm>

#include <gtest/gtest.h>

// Begin lines that find no end, each of another block type or environment
// name: every line is still read a bounded number of times, so a hostile
// file costs time in proportion to its length.
TEST(OrgVerbatimBlocks, UnendedBeginLinesReadEachLineABoundedNumberOfTimes)
{
    const qsizetype count = 20000;
    QList<QByteArray> lines;
    for (qsizetype i = 0; i < count; ++i) {
        switch (i % 3) {
        case 0: lines << "\\begin{env" + QByteArray::number(i) + "}"; break;
        case 1: lines << "#+begin_src"; break;
        default: lines << "#+TODO: A | B"; break;
        }
    }
    lines << "\\end{env0}";
    qsizetype reads = 0;
    const std::vector<bool> inside = OrgVerbatimBlocks::insideLines(lines.size(), [&](qsizetype i) {
        ++reads;
        return QByteArrayView(lines[i]);
    });
    // The first environment ends at the last line and holds all the others.
    ASSERT_EQ(inside.size(), size_t(lines.size()));
    EXPECT_TRUE(std::all_of(inside.begin(), inside.end(), [](bool b) { return b; }));
    EXPECT_LE(reads, 10 * lines.size());

    // Without that end, nothing is inside, and the reads stay bounded.
    lines.removeLast();
    reads = 0;
    const std::vector<bool> none = OrgVerbatimBlocks::insideLines(lines.size(), [&](qsizetype i) {
        ++reads;
        return QByteArrayView(lines[i]);
    });
    EXPECT_TRUE(std::none_of(none.begin(), none.end(), [](bool b) { return b; }));
    EXPECT_LE(reads, 10 * lines.size());
}
