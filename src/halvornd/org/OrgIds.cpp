/*
 * Gives each heading its `ID` property or, without one, a hash of workspace, path, normalised
 * title and a counter among equal titles. ids() does this for a whole document in one pass,
 * derivedId() for a single heading; both go through hashId(), so equal inputs give equal ids.
 */
#include "halvornd/org/OrgIds.h"
#include "halvornd/org/OrgCookies.h"

#include <QCryptographicHash>
#include <QHash>
#include <QUuid>

namespace {

QString hashId(const QByteArray &workspace, const QByteArray &path, QByteArrayView title, int n)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(workspace);
    // The NUL keeps the parts apart: `ab` + `c` and `a` + `bc` would otherwise feed the same bytes
    // to the hash.
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(path);
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(title);
    hash.addData(QByteArrayView("\0", 1));
    hash.addData(QByteArray::number(n));
    return QStringLiteral("h-") + QString::fromLatin1(hash.result().toHex().left(16));
}

// Printable ASCII with single blanks and no `[`: already normalised.
bool isPlainTitle(QByteArrayView t)
{
    char prev = 0;
    for (const char c : t) {
        const auto u = static_cast<unsigned char>(c);
        // Tabs and bytes from 0x7f up, which includes all non-ASCII UTF-8, send the title through
        // normaliseTitle() instead.
        if (u < 0x20 || u >= 0x7f || c == '[' || (c == ' ' && prev == ' '))
            return false;
        prev = c;
    }
    return true;
}

} // namespace

QString OrgIds::derivedId(const QString &workspaceId, const QString &relativePath, const QString &normalisedTitle,
                          int n)
{
    return hashId(workspaceId.toUtf8(), relativePath.toUtf8(), normalisedTitle.toUtf8(), n);
}

QString OrgIds::normaliseTitle(const QString &title)
{
    return OrgCookies::withoutCookiesOnly(title);
}

QStringList OrgIds::ids(const OrgDocument &doc, const QString &workspaceId, const QString &relativePath)
{
    QStringList out;
    out.reserve(doc.headingCount());
    const QByteArray workspace = workspaceId.toUtf8();
    const QByteArray path = relativePath.toUtf8();
    QHash<QByteArray, int> seen;
    seen.reserve(doc.headingCount());
    for (int h = 0; h < doc.headingCount(); ++h) {
        // The normalised title as UTF-8; most titles need no work.
        const QByteArrayView raw = doc.view(doc.heading(h).title);
        const QByteArray norm = isPlainTitle(raw) ? raw.toByteArray() : normaliseTitle(doc.title(h)).toUtf8();
        int &count = seen[norm];
        // Headings with an `ID` are counted too, so giving one heading an id leaves the derived
        // ids of later namesakes as they were; the first has n = 0.
        const int n = count++;
        const OrgProperty *p = doc.property(h, "ID");
        if (p && !p->value.isEmpty())
            out << doc.string(p->value);
        else
            out << hashId(workspace, path, norm, n);
    }
    return out;
}

bool OrgIds::needsMaterialising(const OrgDocument &doc, int h)
{
    const OrgProperty *p = doc.property(h, "ID");
    // An empty `ID` counts as none, as in ids().
    return !p || p->value.isEmpty();
}

QString OrgIds::newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}
