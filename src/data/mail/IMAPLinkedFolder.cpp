#include "data/mail/IMAPLinkedFolder.h"

#include <QHashFunctions>
#include <QStringList>

QString IMAPLinkedFolder::id() const
{
    return account.server + QLatin1Char(':') + account.username + QLatin1Char(':') + mailbox.name;
}

std::optional<IMAPLinkedFolder::Parts> IMAPLinkedFolder::parseId(const QString &id)
{
    // Two splits from the left; an empty piece is dropped and does not use
    // up a split. What follows the second split, colons included, is the
    // third piece.
    QStringList pieces;
    qsizetype start = 0;
    while (pieces.size() < 2) {
        const qsizetype colon = id.indexOf(QLatin1Char(':'), start);
        if (colon < 0)
            break;
        if (colon > start)
            pieces.append(id.mid(start, colon - start));
        start = colon + 1;
    }
    if (start < id.size())
        pieces.append(id.mid(start));
    if (pieces.size() != 3)
        return std::nullopt;
    return Parts{pieces.at(0), pieces.at(1), pieces.at(2)};
}

size_t qHash(const IMAPLinkedFolder &folder, size_t seed)
{
    return qHashMulti(seed, folder.account, folder.mailbox);
}
