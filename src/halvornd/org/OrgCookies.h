#pragma once

#include <QString>
#include <QtGlobal>

// Statistics cookies in a heading's title: `[n/m]` and `[n%]`, the numbers
// optional (`[/]`, `[%]`). The one rule of what is a cookie, for the parser
// (bytes) and for titles as text.
class OrgCookies
{
public:
    // One past the `]` of the cookie that starts at s[i], or -1 when none
    // starts there.
    template<typename Char, typename IsDigit>
    static qsizetype endAt(const Char *s, qsizetype i, qsizetype n, IsDigit isDigit)
    {
        if (i >= n || s[i] != Char('['))
            return -1;
        qsizetype j = i + 1;
        while (j < n && isDigit(s[j]))
            ++j;
        if (j < n && s[j] == Char('%')) {
            ++j;
        } else if (j < n && s[j] == Char('/')) {
            ++j;
            while (j < n && isDigit(s[j]))
                ++j;
        } else {
            return -1;
        }
        return j < n && s[j] == Char(']') ? j + 1 : -1;
    }

    static bool contains(const QString &title) { return !first(title).isEmpty(); }
    // The first cookie's text, "" when there is none.
    static QString first(const QString &title);
    // The title without its cookies and the blanks before each, simplified:
    // the name a project is shown and found by.
    static QString withoutCookies(const QString &title);
    // The title without its cookies (blanks around them kept), simplified:
    // the form derived ids are computed from.
    static QString withoutCookiesOnly(const QString &title);
};
