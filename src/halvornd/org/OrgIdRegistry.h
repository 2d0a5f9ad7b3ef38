#pragma once

#include <QHash>
#include <QString>

// Keeps ids unique across a scan: the first entry with an id keeps it, later
// entries with the same id are reported as `<id>~2`, `<id>~3` …
class OrgIdRegistry
{
public:
    struct Assigned
    {
        QString id;             // the id to report
        bool duplicate = false; // the entry's own id was taken already
    };

    // Registers one entry's id in scan order.
    Assigned assign(const QString &id);
    bool contains(const QString &id) const { return m_counts.contains(id); }
    // Original id of a reported `<id>~n`, or the id itself.
    static QString baseId(const QString &reported);
    void clear() { m_counts.clear(); }

private:
    QHash<QString, int> m_counts;
};
