#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The item being written in the full capture sheet: one task or project,
// new or edited.
struct GTDItemData
{
    QString title;
    QString state = QStringLiteral("TODO");
    QString outcome;
    QString description;
    QString areaId;
    QString projectId;
    QString waitingFor;
    QString delegateTo;
    std::optional<QDateTime> scheduledDate;
    bool scheduledHasTime = false;
    std::optional<QDateTime> deadlineDate;
    bool deadlineHasTime = false;
    QStringList tags;
    bool isFocus = false;
    bool isEvergreen = false;
    std::optional<int> horizon;
    std::optional<QString> taskId;
    QString file;
    int line = 1;

    // The title holds something besides spaces, tabs and line breaks.
    bool isValid() const;
    // "Title is required", "Specify who/what you're waiting for" (a waiting
    // task without anyone named; it does not make the item invalid), or none.
    std::optional<QString> validationMessage() const;
};
