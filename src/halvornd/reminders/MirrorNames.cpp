#include "halvornd/reminders/MirrorNames.h"

#include "halvornd/org/OrgDocument.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {

// Longest file name most Linux file systems take, in bytes.
constexpr qsizetype maxNameBytes = 255;

// Readable ids stay readable; anything else becomes a short hash.
QString idToken(const QString &id)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
    if (plain.match(id).hasMatch())
        return id.toLower();
    return QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

} // namespace

QString MirrorNames::fileName(const QString &listTitle)
{
    QString name;
    name.reserve(listTitle.size());
    for (const QChar c : listTitle) {
        if (c == QLatin1Char('/') || c.category() == QChar::Other_Control)
            name += QLatin1Char('-');
        else
            name += c;
    }
    if (name.isEmpty())
        name = QStringLiteral("_");
    if (name.startsWith(QLatin1Char('.')))
        name[0] = QLatin1Char('_');
    const QString suffix = QStringLiteral(".org");
    // Cut whole characters (never half a surrogate pair) until the name fits.
    while (name.toUtf8().size() + suffix.size() > maxNameBytes) {
        name.chop(1);
        if (!name.isEmpty() && name.back().isHighSurrogate())
            name.chop(1);
    }
    return name + suffix;
}

bool MirrorNames::isMirror(const OrgDocument &doc)
{
    const int firstHeading = doc.firstHeadingLine();
    for (const OrgFileKeyword &k : doc.fileKeywords()) {
        if (k.line >= firstHeading)
            continue;
        if (doc.string(k.key).compare(markKey(), Qt::CaseInsensitive) == 0
            && doc.string(k.value).trimmed().compare(markValue(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QString MirrorNames::projectId(const QString &listId)
{
    return QStringLiteral("rl-") + idToken(listId);
}

QString MirrorNames::reminderHeadingId(const QString &reminderId)
{
    return QStringLiteral("rm-") + idToken(reminderId);
}
