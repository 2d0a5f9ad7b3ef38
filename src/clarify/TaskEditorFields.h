#pragma once

#include "clarify/UniversalTaskItem.h"
#include "data/RepeatSettings.h"

#include <QDate>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QTime>

#include <optional>

// The values the task editor's form edits, started from the loaded task.
// Dates are calendar days in the current time zone, as the form shows them.
struct TaskEditorFields {
    QString title;
    QString description;
    QString state = QStringLiteral("TODO");
    QString waitingFor;
    QString projectId;
    QString selectedAreaId;
    bool isFocus = false;
    bool hasScheduled = false;
    QDate scheduled = QDate::currentDate();
    bool hasDeadline = false;
    QDate deadline = QDate::currentDate();
    std::optional<QString> effort;
    // In the order of the task's own tags, new ones appended: sending them
    // back unchanged leaves the heading as it is.
    QStringList selectedTags;
    // The repetition's properties when the user changed it (empty to end
    // it); none while the repetition is as loaded, so it is not sent.
    std::optional<QMap<QString, QString>> changedRecurrence;

    bool createCalendarEvent = false;
    QString selectedCalendarId;
    QTime eventTime = QTime(9, 0);
    int eventDuration = 60; // minutes; 0 is an all-day event

    static TaskEditorFields fromTask(const UniversalTaskItem &task, const std::optional<QString> &effort);
    // What changedRecurrence becomes after an edit of the repetition: none
    // while it repeats as loaded (switching it off and on again, or editing
    // the fields of a repetition that stays off, changes nothing), else the
    // edited repetition's properties (empty when it was switched off).
    static std::optional<QMap<QString, QString>> recurrenceChange(const RepeatSettings &loaded,
                                                                  const RepeatSettings &edited);
};
