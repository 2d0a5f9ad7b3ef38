#include "platform/TaskListFields.h"

const QStringList &TaskListFields::names()
{
    // What TaskItem is made of, and of the drawer: focus from FOCUS, and
    // LINKS and PROJECT where the members of those names are empty.
    static const QStringList fields{
        QStringLiteral("task_id"),    QStringLiteral("title"),      QStringLiteral("description"),
        QStringLiteral("links"),      QStringLiteral("state"),      QStringLiteral("file"),
        QStringLiteral("line"),       QStringLiteral("project"),    QStringLiteral("project_id"),
        QStringLiteral("area"),       QStringLiteral("area_id"),    QStringLiteral("tags"),
        QStringLiteral("scheduled"),  QStringLiteral("deadline"),   QStringLiteral("created_at"),
        QStringLiteral("updated_at"), QStringLiteral("closed"),     QStringLiteral("is_done"),
        QStringLiteral("properties.FOCUS"), QStringLiteral("properties.LINKS"),
        QStringLiteral("properties.PROJECT"),
    };
    return fields;
}
