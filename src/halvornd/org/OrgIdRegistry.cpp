/*
 * Hands out ids unique within a scan by counting the copies of each id, and strips the number off
 * again.
 */
#include "halvornd/org/OrgIdRegistry.h"

OrgIdRegistry::Assigned OrgIdRegistry::assign(const QString &id)
{
    auto it = m_counts.find(id);
    if (it == m_counts.end()) {
        m_counts.insert(id, 1);
        return Assigned{id, false};
    }
    // Later copies: <id>~2, <id>~3 …, skipping names that are taken too.
    QString reported;
    // With an `a~2` of a file's own seen earlier, the second `a` becomes `a~3`; the count stays
    // with `a`.
    do {
        ++it.value();
        reported = id + u'~' + QString::number(it.value());
    } while (m_counts.contains(reported));
    m_counts.insert(reported, 1);
    return Assigned{reported, true};
}

QString OrgIdRegistry::baseId(const QString &reported)
{
    const qsizetype tilde = reported.lastIndexOf(u'~');
    if (tilde <= 0 || tilde == reported.size() - 1)
        return reported;
    bool ok = false;
    reported.mid(tilde + 1).toInt(&ok);
    return ok ? reported.left(tilde) : reported;
}
