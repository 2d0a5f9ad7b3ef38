#pragma once

#include "capture/UniversalCaptureInput.h"

#include <QJsonObject>
#include <QString>

#include <optional>

// The requests behind the universal capture sheet's Create button. Each call
// blocks on the daemons; run it off the GUI thread.
//
// A task: halvornd's create (with its area and project filing), then one
// update for focus, effort and repetition when any is set, then a calendar
// event through halvorn-bridge when asked for. A project: its create (no
// area gives halvornd's place for projects without an area), then one update
// for focus, the evergreen flag, its tags, defer date and repetition when any
// is set, and the event likewise.
class UniversalCaptureSaver
{
public:
    struct Result
    {
        // The new item's id; none when halvornd did not create it.
        std::optional<QString> id;
        bool eventCreated = false;
    };

    static Result save(const UniversalCaptureInput &input);

    // The follow-up update's parameters after the item `id` was created;
    // none when there is nothing to add.
    static std::optional<QJsonObject> followUpUpdate(const UniversalCaptureInput &input, const QString &id);
    // The "calendar"/"create" parameters, or none while no event is asked
    // for (checkbox off, no calendar chosen, or no date set).
    static std::optional<QJsonObject> calendarEvent(const UniversalCaptureInput &input, const QString &id);
};
