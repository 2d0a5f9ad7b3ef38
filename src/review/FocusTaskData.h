#pragma once

#include <QDate>
#include <QJsonObject>
#include <QString>

#include <optional>

// One task of the focus review. The deadline is the local calendar day of
// halvornd's instant, so a task due today reads as today in every time zone.
struct FocusTaskData {
    QString id;
    QString title;
    QString state = QStringLiteral("TODO");
    QString file;
    qint64 line = 1;
    std::optional<QDate> deadline;

    // Never fails; a member of the wrong type reads as missing. A row without
    // "task_id" gets a fresh id.
    static FocusTaskData fromJson(const QJsonObject &row);
    // Before `today`: the deadline has passed (due today is not overdue).
    bool isOverdue(const QDate &today) const { return deadline && *deadline < today; }
};
