#pragma once

#include "halvornd/org/OrgDocument.h"
#include "halvornd/references/ReferenceRecord.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// Reads the references of one References.org document: every level-1
// heading is one reference, its REF_* properties and links in the drawer,
// its body the content. Turns a record into the reply object.
class ReferenceReader
{
public:
    static QList<ReferenceRecord> read(const OrgDocument &doc, const QString &path, const QString &workspaceId);
    static ReferenceRecord record(const OrgDocument &doc, int heading, const QString &path, const QString &derivedId);
    static QJsonObject toJson(const ReferenceRecord &record);

    // The heading text a reference's title is: everything after the stars
    // and before the tags, so a title that begins with a word org takes for
    // a keyword reads back as written.
    static OrgRange titleRange(const OrgDocument &doc, int heading);

    // The known values; anything else is not one of them.
    static bool isType(const QString &type);
    static bool isStatus(const QString &status);
};
