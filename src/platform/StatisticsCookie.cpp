/*
 * Writes the text of an org statistics cookie and finds where one ends, working on the bytes alone
 * and keeping no state.
 */
#include "platform/StatisticsCookie.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

QByteArray StatisticsCookie::text(QByteArrayView cookie, int done, int total)
{
    // With 2 of 3 done, a percent cookie becomes [66%] and any other [2/3].
    if (cookie.contains('%'))
        return '[' + QByteArray::number(total > 0 ? (100 * done) / total : 0) + "%]";
    return '[' + QByteArray::number(done) + '/' + QByteArray::number(total) + ']';
}

qsizetype StatisticsCookie::endAt(QByteArrayView line, qsizetype at)
{
    const qsizetype n = line.size();
    if (at >= n || line[at] != '[')
        return -1;
    qsizetype j = at + 1;
    while (j < n && isDigit(line[j]))
        ++j;
    if (j < n && line[j] == '%') {
        ++j;
    } else if (j < n && line[j] == '/') {
        ++j;
        while (j < n && isDigit(line[j]))
            ++j;
    } else {
        return -1;
    }
    // From the bracket in "[2/5] x" this gives 5.
    return j < n && line[j] == ']' ? j + 1 : -1;
}
