#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// A moved entry's subtree as placed in its destination, told by the subtree
// as it stood in the source: the same lines with every heading's stars
// shifted by one amount (the entry's new level), but for the stretch the
// move edited (its own drawer, a CLOSED line), kept as it is. The record of
// unsettled moves holds the entry's bytes once this way, not twice.
class MovedBytes
{
public:
    struct Placed
    {
        int shift = 0;        // stars added to each heading line (fewer: taken away, one always left)
        qsizetype head = 0;   // the source's bytes before this, shifted, begin the placed subtree
        qsizetype tail = 0;   // the source's bytes from this on, shifted, end it
        QByteArray middle;    // the placed bytes between the two
    };

    // How `placed` is told by `copied` (always possible: at worst the middle
    // is all of it).
    static Placed describe(QByteArrayView copied, QByteArrayView placed);
    // The placed subtree again; nullopt when `p` does not fit `copied`.
    static std::optional<QByteArray> placed(QByteArrayView copied, const Placed &p);
};
