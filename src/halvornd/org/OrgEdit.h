#pragma once

#include "halvornd/org/OrgStructure.h"

#include <QByteArray>

#include <vector>

// A set of splices against one byte buffer. Splices never overlap; splices
// at the same offset are applied in the order they were added. An empty edit
// is a no-op and must lead to no write.
class OrgEdit
{
public:
    OrgEdit() = default;

    // Adds a splice; a splice that changes nothing (removes nothing and
    // inserts nothing) is dropped. Returns false when it overlaps another.
    bool add(qsizetype offset, qsizetype removed, const QByteArray &inserted);
    bool add(const OrgSplice &splice) { return add(splice.offset, splice.removed, splice.inserted); }
    // Adds all splices of another edit against the same buffer.
    bool merge(const OrgEdit &other);

    bool isEmpty() const { return m_splices.empty(); }
    // Sorted by offset.
    const std::vector<OrgSplice> &splices() const { return m_splices; }

    // The original bytes with every splice applied. When the result equals
    // the original, the edit is a no-op even if it holds splices.
    QByteArray apply(const QByteArray &original) const;

private:
    std::vector<OrgSplice> m_splices;
};
