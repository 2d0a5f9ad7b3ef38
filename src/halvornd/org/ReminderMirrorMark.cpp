/*
 * Looks for the mirror keyword among a parsed document's file keywords; the path variant parses
 * the file's bytes and applies the same test.
 */
#include "halvornd/org/ReminderMirrorMark.h"

#include "halvornd/org/OrgDocument.h"
#include "platform/RegularFile.h"

bool ReminderMirrorMark::isIn(const OrgDocument &doc)
{
    const int firstHeading = doc.firstHeadingLine();
    for (const OrgFileKeyword &k : doc.fileKeywords()) {
        // The right key and value on or below the first heading do not count.
        if (k.line >= firstHeading)
            continue;
        if (doc.string(k.key).compare(key(), Qt::CaseInsensitive) == 0
            && doc.string(k.value).trimmed().compare(value(), Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

bool ReminderMirrorMark::isInFile(const QString &path)
{
    const RegularFile::Read read = RegularFile::read(path);
    return read.ok && isIn(OrgDocument(read.bytes));
}
