#pragma once

#include "halvornd/org/OrgDocument.h"

#include <QString>
#include <QStringList>

// Entry identifiers: the `:ID:` property, else an id derived from where the
// heading is and what it is called, stable across restarts.
class OrgIds
{
public:
    // `h-` + 16 hex digits of SHA-1 over
    // workspace "\0" relative path "\0" normalised title "\0" n.
    static QString derivedId(const QString &workspaceId, const QString &relativePath,
                             const QString &normalisedTitle, int n);
    // Cookies (`[2/5]`, `[40%]`) removed, blanks collapsed, trimmed.
    static QString normaliseTitle(const QString &title);

    // The id of every heading of a document, in heading order: its `:ID:`
    // value, else its derived id (n counts earlier headings of the file with
    // the same normalised title).
    static QStringList ids(const OrgDocument &doc, const QString &workspaceId, const QString &relativePath);
    // True when the heading's id is derived and must be written on its first change.
    static bool needsMaterialising(const OrgDocument &doc, int h);

    // A new random UUID in lower case, as org's own id commands make them.
    static QString newUuid();
};
