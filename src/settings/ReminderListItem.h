#pragma once

#include <QColor>
#include <QJsonObject>
#include <QString>

// One reminder list of halvorn-bridge that can be enabled for GTD; named to
// halvornd by its title.
struct ReminderListItem
{
    QString id;
    QString title;
    QColor color;
    qint64 count = 0;
    bool enabled = false;

    // "id" as for calendars; "title", else "name"; "count" when a whole
    // number; "color" as a hex text, the standard orange when empty.
    static ReminderListItem fromJson(const QJsonObject &object);
    static QColor standardOrange();
};
