#pragma once

#include "clarify/TaskEditorFields.h"
#include "clarify/UniversalTaskItem.h"
#include "data/CalendarInfo.h"
#include "data/GTDChangeInfo.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// What the task editor's Save sends, worked out from the task as loaded and
// the form's values, and the sending itself.
//
// Only what the user changed travels where sending the old value could alter
// the file: a date goes only when it was added, moved or removed (in the form
// the form shows: the local day, with " HH:mm" when the task's date carries
// a time), the repetition only when it was edited, the complete/cancel step
// only when the state becomes DONE or CANCELLED, the project and the area
// only when they changed to another one.
class TaskEditorSave
{
public:
    struct Step {
        enum class Kind { complete, cancel, update, project, area, calendarEvent };
        Kind kind;
        QString module; // "gtd" or "calendar"
        QString cmd;
        QJsonObject params;
    };

    struct Result {
        int succeeded = 0; // the steps that went through, in order
        bool ok = false;
        std::optional<Step::Kind> failedStep;
        QString bridgeError; // halvorn-bridge's reason when the event failed
    };

    static QList<Step> plan(const UniversalTaskItem &task, const TaskEditorFields &fields,
                            const QList<CalendarInfo> &calendars);
    // "yyyy-MM-dd", with " HH:mm" when a time is given.
    static QString dateText(const QDate &day, const std::optional<QTime> &time);
    // The calendar event's parameters, or none when no event is to be made
    // (toggle off, no calendar chosen, or no date).
    static std::optional<QJsonObject> calendarEventParams(const QString &taskId, const TaskEditorFields &fields,
                                                          const QList<CalendarInfo> &calendars);

    // Sends the steps in order through GTDOps (halvornd) and BridgeClient,
    // waiting for each; stops at the first that fails. Off the main thread.
    static Result run(const QString &taskId, const QList<Step> &steps);

    // The task as halvornd has it after the given steps went through, so a
    // second Save after a partial failure sends only what is still open.
    static UniversalTaskItem afterSteps(UniversalTaskItem task, const TaskEditorFields &fields,
                                        const QList<Step> &done);
};
