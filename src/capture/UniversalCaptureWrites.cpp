/*
 * Carries the form's Create requests off the GUI thread and brings their outcome back to it. Both
 * writes take a key from the pressed object before leaving the caller's thread, make the blocking
 * calls inside a HalvornWriteScope with that key, and pass a small result to `done` through
 * runOnMain(). A success is then marked with actionSucceeded(): by announceCreated() for the
 * sheet's item, and by createProject() itself for a project.
 */
#include "capture/UniversalCaptureWrites.h"

#include "base/L.h"
#include "capture/CaptureChoices.h"
#include "capture/CaptureText.h"
#include "capture/UniversalCaptureSaver.h"
#include "data/GTDChangeInfo.h"
#include "data/GTDOps.h"
#include "data/HalvornClient.h"
#include "data/HalvornWriteScope.h"
#include "kit/DesktopNotification.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QPointer>

void UniversalCaptureWrites::save(QObject *action, const UniversalCaptureInput &input,
                                  std::function<void(const Saved &)> done)
{
    // Pressing Create again after a time-out repeats the same requests, which
    // halvornd then answers with the first outcome: never a second item.
    const QString key = HalvornWriteScope::keyOf(action);
    runInBackground([guard = QPointer<QObject>(action), input, key, done = std::move(done)] {
        Saved saved;
        {
            HalvornWriteScope scope(key);
            const UniversalCaptureSaver::Result result = UniversalCaptureSaver::save(input);
            saved.created = result.id.has_value();
            saved.eventCreated = result.eventCreated;
            // Asked while the scope still exists, since it belongs to this attempt. It matters to
            // finishSave() only when nothing was created.
            saved.unanswered = scope.unanswered();
        }
        runOnMain(guard, [saved, done] { done(saved); });
    });
}

void UniversalCaptureWrites::announceCreated(QObject *action, bool eventCreated, const QString &title)
{
    // Called only once the item exists. After a time-out the action stays unmarked, so that
    // another press still counts as a repeat.
    HalvornWriteScope::actionSucceeded(action);
    NotificationCenter::instance().post(gtdDataDidChange);
    if (eventCreated)
        DesktopNotification::post(L::Capture::calendarEventCreated(), L::Capture::addedToCalendar(title));
}

void UniversalCaptureWrites::createProject(QObject *context, QObject *action, const QString &title,
                                           const QString &areaId, std::function<void(const ProjectMade &)> done)
{
    // The new project's Create pressed again after a time-out repeats the
    // request, which halvornd answers with the first outcome.
    const QString key = HalvornWriteScope::keyOf(action);
    runInBackground([guard = QPointer<QObject>(context), action = QPointer<QObject>(action), title, areaId, key,
                     done = std::move(done)] {
        ProjectMade made;
        {
            HalvornWriteScope scope(key);
            made.id = GTDOps::shared().createProject(CaptureText::foldedTitle(title), areaId);
            made.unanswered = !made.id && scope.unanswered();
        }
        // A read, so it runs after the write scope has ended, but still on this thread because it
        // blocks.
        if (made.id)
            made.projects = CaptureChoices::projectsFrom(HalvornClient::query(QStringLiteral("gtd"), QStringLiteral("projects")));
        runOnMain(guard, [action, made, done] {
            // The button has a guard of its own, as it may be gone before the answer comes.
            if (made.id && action)
                HalvornWriteScope::actionSucceeded(action);
            done(made);
        });
    });
}
