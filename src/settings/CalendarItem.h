#pragma once

#include <QColor>
#include <QJsonObject>
#include <QString>

// One calendar of halvorn-bridge that can be enabled for GTD. Calendars are
// named to halvornd by title, never by id.
struct CalendarItem
{
    QString id;
    QString title;
    QColor color;
    bool enabled = false;

    // "id" (a new identifier when not a text), "title" (no "name" fallback),
    // "color" as a hex text, the standard blue when empty or missing.
    static CalendarItem fromJson(const QJsonObject &object);
    static QColor standardBlue();
};
