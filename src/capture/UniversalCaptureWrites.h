#pragma once

#include "capture/GTDProjectRef.h"
#include "capture/UniversalCaptureInput.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;

// The universal capture sheet's writes: Create (the item, its follow-up
// fields and its calendar event, sent by UniversalCaptureSaver) and the
// project named in place of the project menu. Each takes plain values of
// what the form holds, runs off the GUI thread under the request-id scope of
// the action that asked for it, so that the same action tried again after a
// time-out repeats its ids and halvornd answers with the first outcome, and
// hands its outcome back on the GUI thread. The sheet decides what the form
// shows and does after it.
class UniversalCaptureWrites
{
public:
    // How a Create went.
    struct Saved
    {
        bool created = false;      // halvornd made the item
        bool eventCreated = false; // and halvorn-bridge its calendar event
        bool unanswered = false;   // not made, or not yet: a request had no answer
    };
    // Sends `input` with the ids of `action`, then calls `done` on the GUI
    // thread while `action` lives.
    static void save(QObject *action, const UniversalCaptureInput &input, std::function<void(const Saved &)> done);
    // After a made item: `action`'s next Create is a new one, the change is
    // announced, and a calendar event made with it is told on the desktop
    // under `title`.
    static void announceCreated(QObject *action, bool eventCreated, const QString &title);

    // How naming a new project went.
    struct ProjectMade
    {
        std::optional<QString> id; // none: halvornd did not make it
        std::optional<QList<GTDProjectRef>> projects; // the projects read again after it was made
        bool unanswered = false;
    };
    // The project `title` in `areaId`, with the ids of `action`; `done` runs
    // on the GUI thread while `context` lives.
    static void createProject(QObject *context, QObject *action, const QString &title, const QString &areaId,
                              std::function<void(const ProjectMade &)> done);
};
