/*
 * Collects byte-range replacements against one buffer and builds the changed buffer in a single
 * forward pass. Offsets always refer to the original bytes, so one splice never shifts another,
 * and apply depends on the order and absence of overlap that add enforces.
 */
#include "halvornd/org/OrgEdit.h"

#include <algorithm>

bool OrgEdit::add(qsizetype offset, qsizetype removed, const QByteArray &inserted)
{
    if (removed == 0 && inserted.isEmpty())
        return true;
    // Keep the list sorted; a splice at the same offset as a pure insertion
    // goes after it (insertions at one place keep their order).
    auto it = std::upper_bound(m_splices.begin(), m_splices.end(), offset,
                               [](qsizetype off, const OrgSplice &s) { return off < s.offset; });
    if (it != m_splices.begin()) {
        const OrgSplice &prev = *(it - 1);
        if (prev.offset + prev.removed > offset)
            return false;
        if (prev.offset == offset && prev.removed > 0 && removed > 0)
            return false;
    }
    // A pure insertion passes here, since the next splice starts beyond `offset`.
    if (it != m_splices.end() && offset + removed > it->offset)
        return false;
    m_splices.insert(it, OrgSplice{offset, removed, inserted});
    return true;
}

bool OrgEdit::merge(const OrgEdit &other)
{
    // A refused splice does not stop the loop, so after a false result the others have still been
    // added.
    bool ok = true;
    for (const OrgSplice &s : other.m_splices)
        ok = add(s) && ok;
    return ok;
}

QByteArray OrgEdit::apply(const QByteArray &original) const
{
    if (m_splices.empty())
        return original;
    qsizetype size = original.size();
    for (const OrgSplice &s : m_splices)
        size += s.inserted.size() - s.removed;
    QByteArray out;
    out.reserve(size);
    qsizetype pos = 0;
    for (const OrgSplice &s : m_splices) {
        out.append(original.constData() + pos, s.offset - pos);
        out.append(s.inserted);
        pos = s.offset + s.removed;
    }
    out.append(original.constData() + pos, original.size() - pos);
    return out;
}
