/*
 * Derives heading ids from list and reminder ids, and passes file names on to ReminderMirrorName;
 * the same id gives the same heading id on every run, which lets a list's project heading be found
 * again.
 */
#include "halvornd/reminders/MirrorNames.h"

#include "platform/ReminderMirrorName.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {

// Readable ids stay readable; anything else becomes a short hash.
QString idToken(const QString &id)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9._-]{1,64}$"));
    // List_1 matches and gives the project id rl-list_1; a/b has a slash, so the first 16 hex
    // digits of its SHA-1 stand in for it.
    if (plain.match(id).hasMatch())
        return id.toLower();
    return QString::fromLatin1(QCryptographicHash::hash(id.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

} // namespace

QString MirrorNames::fileName(const QString &listTitle)
{
    return ReminderMirrorName::fileName(listTitle);
}

QString MirrorNames::projectId(const QString &listId)
{
    return QStringLiteral("rl-") + idToken(listId);
}

QString MirrorNames::reminderHeadingId(const QString &reminderId)
{
    return QStringLiteral("rm-") + idToken(reminderId);
}
