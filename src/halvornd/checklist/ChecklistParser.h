#pragma once

#include "halvornd/checklist/ChecklistTemplate.h"

#include <QByteArrayView>
#include <QString>

#include <optional>

class OrgDocument;
struct OrgFileKeyword;

// Reads a checklist template file. Headings are items, except headings
// tagged `:branch:`, which are branches; checkbox list items (`- [ ]`) in a
// heading's text are items one level deeper. Heading items without :ID:
// get the derived id every other heading gets; list items get an id derived
// from the slug, their parent and their position.
class ChecklistParser
{
public:
    // `doc` must be parsed without TODO keywords: every word of a heading is its title.
    static ChecklistTemplate parse(const OrgDocument &doc, const QString &slug, const QString &path,
                                   const QString &workspaceId);

    // The relative path ids of a template are derived from.
    static QString relativePath(const QString &slug);

    // A `#+KEY:` line before the first heading (the first one), or nullptr.
    static const OrgFileKeyword *preambleKeyword(const OrgDocument &doc, QByteArrayView key);
    static std::optional<QString> preambleValue(const OrgDocument &doc, QByteArrayView key);

    // "t", "true", "yes", "on", "1" (any case).
    static bool isTrue(const QString &value);
    // "nil", "false", "no", "off", "0" (any case).
    static bool isFalse(const QString &value);
};
