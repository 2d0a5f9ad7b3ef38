#pragma once

#include "halvornd/org/OrgDocument.h"
#include "halvornd/org/OrgEdit.h"

#include <QByteArray>
#include <QList>
#include <QPair>

// The splices of a change to a heading's planning line (CLOSED, DEADLINE,
// SCHEDULED): items replaced in place, removed with their blanks, appended
// to the line, or a new line after the heading when it has none.
class OrgPlanningLine
{
public:
    // Each item sets one kind to a full org timestamp; an empty one removes
    // it; the last item of a kind wins. A new line starts with
    // `newLineIndent` and lists its items as CLOSED, DEADLINE, SCHEDULED.
    static OrgEdit set(const OrgDocument &doc, int h, const QList<QPair<OrgPlanningKind, QByteArray>> &items,
                       const QByteArray &newLineIndent);
};
