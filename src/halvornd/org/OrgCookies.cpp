#include "halvornd/org/OrgCookies.h"

namespace {

qsizetype cookieEndIn(const QString &title, qsizetype i)
{
    return OrgCookies::endAt(title.constData(), i, title.size(), [](QChar c) { return c.isDigit(); });
}

QString withoutCookiesIn(const QString &title, bool blanksBefore)
{
    if (!title.contains(u'['))
        return title.simplified();
    QString t;
    t.reserve(title.size());
    const qsizetype n = title.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (const qsizetype end = cookieEndIn(title, i); end > 0) {
            if (blanksBefore)
                while (!t.isEmpty() && t.back().isSpace())
                    t.chop(1);
            i = end - 1;
            continue;
        }
        t += title.at(i);
    }
    return t.simplified();
}

} // namespace

QString OrgCookies::first(const QString &title)
{
    for (qsizetype i = title.indexOf(u'['); i >= 0; i = title.indexOf(u'[', i + 1))
        if (const qsizetype end = cookieEndIn(title, i); end > 0)
            return title.mid(i, end - i);
    return {};
}

QString OrgCookies::withoutCookies(const QString &title)
{
    return withoutCookiesIn(title, true);
}

QString OrgCookies::withoutCookiesOnly(const QString &title)
{
    return withoutCookiesIn(title, false);
}
