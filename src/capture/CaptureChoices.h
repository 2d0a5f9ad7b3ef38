#pragma once

#include "capture/GTDAreaRef.h"
#include "capture/GTDProjectRef.h"
#include "data/CalendarInfo.h"

#include <QJsonValue>
#include <QList>
#include <QStringList>

#include <chrono>
#include <optional>

// The choices a capture form offers, read from halvornd and halvorn-bridge.
// The load functions block on the daemons (call them off the GUI thread); a
// source that fails or answers in another shape gives none.
struct CaptureChoices
{
    QList<GTDAreaRef> areas;
    QList<GTDProjectRef> projects;
    QStringList tags;
    QList<CalendarInfo> calendars;
    QStringList delegates;

    // The universal capture sheet's halvornd sources: "config"/"get" areas,
    // "gtd"/"projects" and "gtd"/"tags" (sorted), asked at once. What has
    // come back `within` is taken (within halvornd's time limit when not
    // given); a source that has not answered by then gives none.
    static CaptureChoices loadUniversal();
    static CaptureChoices loadUniversal(std::chrono::milliseconds within);
    // The bridge's calendars, asked on their own: halvorn-bridge may still
    // be starting or stalled while halvornd answers. None when it failed.
    static QList<CalendarInfo> loadCalendars();

    // The readers of each reply; none for a reply of another shape.
    // Areas of "config"/"get": rows without a text "id" skipped, the name
    // falling back to the id; reply order kept.
    static std::optional<QList<GTDAreaRef>> areasFromConfig(const std::optional<QJsonValue> &data);
    // Rows without a text "task_id" skipped; `skipDone` drops rows whose
    // "state" is the text "DONE".
    static std::optional<QList<GTDProjectRef>> projectsFrom(const std::optional<QJsonValue> &data, bool skipDone = false);
    static std::optional<QStringList> tagsFrom(const std::optional<QJsonValue> &data);
    static std::optional<QList<CalendarInfo>> calendarsFrom(const std::optional<QJsonObject> &reply);
    // The "name" texts of the "delegates" rows of "config"/"get".
    static std::optional<QStringList> delegatesFromConfig(const std::optional<QJsonValue> &data);
};
