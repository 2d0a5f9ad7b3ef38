#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// One configured area of focus.
struct AreaConfig
{
    QString id;
    QString name;
    QString dir;          // relative to a root, e.g. "Areas/Health"
    QString icon;
    QString color;
    int sortOrder = 0;
    QString description;
    bool focus = false;
};

// One active GTD root.
struct Workspace
{
    QString id;
    QString root;         // absolute, no trailing slash
};

// What the GTD store needs from the configuration.
struct GtdSettings
{
    QList<Workspace> workspaces;   // active, in order; the first is the write root
    QList<AreaConfig> areas;
    QStringList todoKeywords{QStringLiteral("TODO"), QStringLiteral("NEXT"), QStringLiteral("WAITING"),
                             QStringLiteral("SOMEDAY"), QStringLiteral("PROJECT"), QStringLiteral("CALL"),
                             QStringLiteral("EMAIL")};
    QStringList doneKeywords{QStringLiteral("DONE"), QStringLiteral("CANCELLED")};
    QStringList contextTags;
    int staleDays = 14;
    bool inboxPlainHeadings = true;
    QString propertyIndent = QStringLiteral("auto"); // auto, none, heading
    bool respectEditorLocks = false;                 // answer conflict for a file an editor holds
    bool assignIdsOnScan = false;                    // write missing :ID:s of task headings after a scan

    const AreaConfig *area(const QString &id) const
    {
        for (const AreaConfig &a : areas)
            if (a.id == id)
                return &a;
        return nullptr;
    }
};
