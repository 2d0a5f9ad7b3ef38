#pragma once

#include <QByteArray>
#include <QByteArrayView>

// An org statistics cookie in a heading's title, `[d/t]` or `[p%]`, recounted
// as org does by default: over the heading's direct children that carry a
// TODO keyword, the done-type ones done. Shared by halvornd's editor and by
// Tarsel's own archiver (used while halvornd's index cannot be opened), so
// both write the same text.
class StatisticsCookie
{
public:
    // The cookie's new text in the form of `cookie` (percent rounded down;
    // 0% when there are no children).
    static QByteArray text(QByteArrayView cookie, int done, int total);
    // One past the `]` of the cookie starting at `at`, or -1 when none does
    // (`[`, digits, then `%` or `/` and digits, then `]`; numbers optional).
    static qsizetype endAt(QByteArrayView line, qsizetype at);
};
