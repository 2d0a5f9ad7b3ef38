#pragma once

#include "data/CalendarInfo.h"
#include "data/RepeatSettings.h"

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

// What the universal capture sheet saves: a copy of its fields, taken on
// the GUI thread and handed to the worker that sends the requests.
struct UniversalCaptureInput
{
    bool isProject = false;
    QString title;
    QString description;
    QString state = QStringLiteral("TODO");
    QString outcome;
    QString areaId;
    QString projectId;
    bool hasScheduled = false;
    QDateTime scheduled;
    bool hasDeadline = false;
    QDateTime deadline;
    std::optional<QString> effort;
    bool isFocus = false;
    bool isEvergreen = false;
    QSet<QString> tags;
    RepeatSettings repeat;
    bool createCalendarEvent = false;
    QString calendarId;
    QList<CalendarInfo> calendars;
    QTime eventTime = QTime(9, 0);
    int eventDuration = 60;
};
