#pragma once

#include "halvornd/org/OrgDocument.h"
#include "halvornd/org/OrgEdit.h"

#include <QByteArray>
#include <QList>
#include <QPair>

// The splices of a change to a heading's property drawer: values replaced
// in place (keeping the column they are aligned to), lines removed or
// appended before :END:, the whole drawer removed with its last property,
// or a new drawer after the heading and its planning line.
class OrgPropertyDrawer
{
public:
    // Sets each key to its value; an empty value removes every line of the
    // key. Keys compare case-insensitively. A new drawer's lines start with
    // `newDrawerIndent`.
    static OrgEdit set(const OrgDocument &doc, int h, const QList<QPair<QByteArray, QByteArray>> &properties,
                       const QByteArray &newDrawerIndent);
};
