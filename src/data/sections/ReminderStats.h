#pragma once

#include "data/sections/ReminderItem.h"

#include <QList>
#include <QtGlobal>

// The number of open reminders read and the first ten of them.
struct ReminderStats
{
    qint64 incomplete = 0;
    QList<ReminderItem> items;

    bool operator==(const ReminderStats &other) const = default;
};
