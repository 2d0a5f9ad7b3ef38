#pragma once

#include "checklists/ChecklistBranch.h"
#include "checklists/ChecklistItem.h"

#include <QJsonObject>
#include <QList>
#include <QString>

// One checklist read in full: its items in order, its branches and the file
// halvornd keeps it in.
struct Checklist {
    QString id;
    QString checklistId;
    QString slug;
    QString title;
    QString icon;
    QString description;
    QList<ChecklistItem> items;
    QList<ChecklistBranch> branches;
    qint64 itemCount = 0;
    QString file;

    static Checklist fromJson(const QJsonObject &object);
};
