#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// An open reminder read from halvorn-bridge.
struct ReminderItem
{
    QString id;
    QString title;
    QString list;   // the reminder list's name; empty when not given
    std::optional<QDateTime> dueDate;
    bool isCompleted = false;

    bool operator==(const ReminderItem &other) const = default;
};

// Combines the five fields in declaration order.
size_t qHash(const ReminderItem &item, size_t seed = 0) noexcept;
