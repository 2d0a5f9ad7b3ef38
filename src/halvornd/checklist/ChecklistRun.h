#pragma once

#include "halvornd/org/OrgStructure.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

class OrgDocument;

// One run (session) of a checklist, read from a level-1 heading of
// `Checklists/Runs/<slug>.org`: its drawer (SESSION_ID, CHECKLIST_ID,
// STARTED, COMPLETED, ARCHIVED) and its checkbox lines, each linking to a
// template item by id:
//
//   - [X] [[id:ITEM][Title]] [2026-03-06 Fri 16:05] {value: 0} {outcome: ID}
//
// Lines are indented two blanks per level below level 1.
class ChecklistRun
{
public:
    struct Item
    {
        QString itemId;
        QString title;
        int level = 1;
        QString parentId;
        bool completed = false;
        bool hasChildren = false;
        std::optional<qint64> completedAt;
        std::optional<QString> value;
        std::optional<QString> outcomeId;
        // Where the line's parts are, for edits.
        qsizetype checkOffset = -1; // the character inside `[ ]`
        qsizetype linkEnd = -1;     // just after `]]`
        OrgRange stamp;             // " [timestamp]" with its leading blank; null when none
        OrgRange valueToken;        // " {value: …}" with its leading blank; null when none
    };

    QString sessionId;
    QString checklistId;
    QString slug;
    QString file;
    std::optional<qint64> started;
    std::optional<qint64> completed;
    bool archived = false;
    int heading = -1;
    int startedLine = -1;   // the STARTED drawer line, -1 when none
    int drawerEnd = -1;     // the :END: line
    QList<Item> items;

    bool isActive() const { return !completed.has_value(); }
    int indexOf(const QString &itemId) const;
    int checkableCount() const;
    int completedCount() const;
    double progress() const; // completed checkable items / checkable items; 0 when none

    QJsonObject sessionJson() const;
    QJsonObject historyJson() const;

    // Every run of a runs file, in file order.
    static QList<ChecklistRun> parseAll(const OrgDocument &doc, const QString &slug, const QString &path);
    // Seconds since 1970 of an org timestamp text (local time), or nothing.
    static std::optional<qint64> epochOf(const QString &timestamp);
    // A stored value as JSON: a whole number when it reads as one, else text.
    static QJsonValue valueJson(const QString &text);
};
