#pragma once

#include "clarify/TaskEditorFields.h"
#include "clarify/UniversalTaskItem.h"
#include "data/CalendarInfo.h"
#include "data/GTDChangeInfo.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QString>

#include <functional>
#include <optional>

// What the task editor's Save sends, worked out from the task as loaded and
// the form's values, and the sending itself.
//
// Only what the user changed travels, so a field another program changed
// while the editor was open and the user left alone keeps that program's
// value: a date goes only when it was added, moved or removed (in the form
// the form shows: the local day, with " HH:mm" when the task's date carries
// a time), the repetition only when it was edited, the complete/cancel step
// only when the state becomes DONE or CANCELLED, the project and the area
// only when they changed to another one, and an update without a changed
// field is not sent at all.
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
        // A request went out and no answer came: halvornd may still make the change.
        bool unanswered = false;
    };

    static QList<Step> plan(const UniversalTaskItem &task, const TaskEditorFields &fields,
                            const QList<CalendarInfo> &calendars);
    // The fields the form changed against the task as loaded: "title",
    // "description", "state", "focus", "tags", "effort", "waitingFor",
    // "scheduled", "deadline", "project", "area", "repeat".
    static QStringList changedFields(const UniversalTaskItem &task, const TaskEditorFields &fields);
    // The fields the user changed that another program changed too since
    // the task was loaded (`onDisk` is the task as halvornd has it now), each
    // to another value than the user chose.
    static QStringList conflicts(const UniversalTaskItem &loaded, const UniversalTaskItem &onDisk,
                                 const TaskEditorFields &fields);
    // The task as halvornd has it now; none when it could not be read or is
    // gone. `answered`, when given, tells which: false when halvornd gave no
    // list of tasks (it did not answer within its time limit, or refused).
    // Blocks (off the main thread).
    static std::optional<UniversalTaskItem> reread(const QString &taskId, bool *answered = nullptr);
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
