#pragma once

#include "review/AgendaDay.h"

#include <QDate>

// One loading pass of the agenda: the day's calendar events from
// halvorn-bridge, and from halvornd the day's scheduled, due and overdue
// tasks, the mail accounts, focus projects, next actions, waiting-for items,
// calls and stuck projects; then the free time of the working day. Blocking
// (one request after another): run it off the main thread.
class AgendaLoader
{
public:
    static constexpr int nextActionsLimit = 15;
    static constexpr int waitingForLimit = 10;
    static constexpr int stuckProjectsLimit = 5;

    static AgendaDay load(const QDate &day, const QDate &today);
};
