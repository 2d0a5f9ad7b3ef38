#pragma once

#include "halvornd/org/OrgTimestamp.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// One task heading of an org file as the store sees it: everything the
// replies, the index and the metrics need, read once when the file is parsed.
// Fields that depend on other files (project membership through a :PROJECT:
// property, duplicate ids, area names) are resolved by GtdModel.
struct TaskEntry
{
    int heading = -1;          // index into the document's headings
    int line = 0;              // 1-based heading line
    int level = 0;
    QString fileId;            // the :ID: value, empty when none
    QString derivedId;         // id computed from the heading when it has no :ID:
    QString state;
    QString priority;
    QString title;
    QStringList tags;          // own tags, file order
    QStringList allTags;       // own, then inherited
    QString body;
    QList<QPair<QString, QString>> properties; // drawer, file order
    OrgTimestamp scheduled;    // invalid when none
    OrgTimestamp deadline;
    QDateTime closed;          // invalid when none
    QDateTime created;
    QDateTime lastRepeat;
    QDateTime lastReviewed;
    QDateTime addedToProject;
    QDateTime updatedAt;       // when the store first saw the entry's current text
    int parentEntry = -1;      // nearest ancestor task heading (index into the file's entries)
    int projectEntry = -1;     // nearest ancestor PROJECT heading (index into the file's entries)
    QString areaProperty;      // own or inherited :AREA: (empty when none)
    QString projectProperty;   // :PROJECT: (alternative membership)
    bool isProject = false;
    bool isDone = false;       // done-type keyword
    bool isFocus = false;
    bool evergreen = false;
    bool recurring = false;
    QString frequency;         // daily|weekly|monthly|yearly or empty
    QByteArray contentHash;    // SHA-256 (hex) of the entry's own text

    QString id() const { return fileId.isEmpty() ? derivedId : fileId; }
    bool isOpen() const { return !isDone; }

    QString property(const QString &key) const
    {
        for (const auto &p : properties)
            if (p.first.compare(key, Qt::CaseInsensitive) == 0)
                return p.second;
        return {};
    }
};
