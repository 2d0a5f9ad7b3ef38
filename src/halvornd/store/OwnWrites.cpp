#include "halvornd/store/OwnWrites.h"

bool OwnWrites::skip(const QString &path, Skipped why)
{
    const auto it = m_files.find(path);
    if (it == m_files.end())
        return false;
    (why == Skipped::Report ? it->reported : it->swept) = true;
    return true;
}

bool OwnWrites::end(const QString &path, bool written)
{
    const auto it = m_files.constFind(path);
    if (it == m_files.constEnd())
        return false;
    // A report may stand for another program's save as well as for ours, so
    // it is looked at (a write of ours is then found the same by its stat
    // and bytes, without a parse). A sweep compares stats only: after our
    // write the store's fingerprint is the file's, so the next sweep finds
    // any other change as well.
    const bool again = it->reported || (!written && it->swept);
    m_files.erase(it);
    return again;
}
