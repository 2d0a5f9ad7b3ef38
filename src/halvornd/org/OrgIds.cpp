#include "halvornd/org/OrgIds.h"

#include <QCryptographicHash>
#include <QHash>
#include <QUuid>

QString OrgIds::derivedId(const QString &workspaceId, const QString &relativePath, const QString &normalisedTitle,
                          int n)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(workspaceId.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(relativePath.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(normalisedTitle.toUtf8());
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(QByteArray::number(n));
    return QStringLiteral("h-") + QString::fromLatin1(hash.result().toHex().left(16));
}

QString OrgIds::normaliseTitle(const QString &title)
{
    if (!title.contains(u'['))
        return title.simplified();
    // Drop statistics cookies: `[n/m]`, `[n%]` (digits optional).
    QString t;
    t.reserve(title.size());
    const qsizetype n = title.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (title.at(i) == u'[') {
            qsizetype j = i + 1;
            while (j < n && title.at(j).isDigit())
                ++j;
            bool cookie = false;
            if (j < n && title.at(j) == u'%') {
                ++j;
                cookie = true;
            } else if (j < n && title.at(j) == u'/') {
                ++j;
                while (j < n && title.at(j).isDigit())
                    ++j;
                cookie = true;
            }
            if (cookie && j < n && title.at(j) == u']') {
                i = j;
                continue;
            }
        }
        t += title.at(i);
    }
    return t.simplified();
}

QStringList OrgIds::ids(const OrgDocument &doc, const QString &workspaceId, const QString &relativePath)
{
    QStringList out;
    out.reserve(doc.headingCount());
    QHash<QString, int> seen;
    for (int h = 0; h < doc.headingCount(); ++h) {
        const QString norm = normaliseTitle(doc.title(h));
        const int n = seen.value(norm, 0);
        seen.insert(norm, n + 1);
        const OrgProperty *p = doc.property(h, "ID");
        if (p && !p->value.isEmpty())
            out << doc.string(p->value);
        else
            out << derivedId(workspaceId, relativePath, norm, n);
    }
    return out;
}

bool OrgIds::needsMaterialising(const OrgDocument &doc, int h)
{
    const OrgProperty *p = doc.property(h, "ID");
    return !p || p->value.isEmpty();
}

QString OrgIds::newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}
