#pragma once

#include "orgtext/OrgChars.h"

#include <QByteArrayView>

// How org reads a single line (without its terminator) on its own: a heading
// is one or more stars at its very start followed by a blank; a file keyword
// is `#+KEY: value`, blanks before it allowed, the key running to the first
// colon with no blank in it. halvornd's parser and the readers of a file's
// head apply these same rules.
class OrgTextLine
{
public:
    // Offsets into the line: the key without `#+` and `:`, and the value with
    // the blanks around it left out.
    struct Keyword {
        qsizetype keyStart = 0;
        qsizetype keyLength = 0;
        qsizetype valueStart = 0;
        qsizetype valueLength = 0;
    };

    // The heading's level (its count of stars), 0 when the line is none.
    static int headingLevel(QByteArrayView line)
    {
        const qsizetype n = line.size();
        if (n < 2 || line[0] != '*')
            return 0;
        qsizetype stars = 1;
        while (stars < n && line[stars] == '*')
            ++stars;
        return stars < n && OrgChars::isBlank(line[stars]) ? int(stars) : 0;
    }

    // Whether the line is a file keyword line; `out` receives its parts.
    static bool readKeyword(QByteArrayView line, Keyword &out)
    {
        const qsizetype n = line.size();
        qsizetype b = 0;
        while (b < n && OrgChars::isBlank(line[b]))
            ++b;
        if (b + 2 >= n || line[b] != '#' || line[b + 1] != '+')
            return false;
        qsizetype k = b + 2;
        while (k < n && line[k] != ':' && !OrgChars::isBlank(line[k]))
            ++k;
        if (k >= n || line[k] != ':' || k == b + 2)
            return false;
        qsizetype v = k + 1, e = n;
        while (v < e && OrgChars::isBlank(line[v]))
            ++v;
        while (e > v && OrgChars::isBlank(line[e - 1]))
            --e;
        out = Keyword{b + 2, k - b - 2, v, e - v};
        return true;
    }
};
