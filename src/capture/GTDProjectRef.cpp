/*
 * Reads a project row tolerantly: a missing or non-text field becomes empty text.
 */
#include "capture/GTDProjectRef.h"

#include <QJsonValue>
#include <QRegularExpression>

GTDProjectRef GTDProjectRef::fromJson(const QJsonObject &row)
{
    GTDProjectRef project;
    const QJsonValue id = row.value(QStringLiteral("task_id"));
    project.id = id.isString() ? id.toString() : QString();
    const QJsonValue title = row.value(QStringLiteral("title"));
    project.title = withoutProgressCookies(title.isString() ? title.toString() : QString());
    const QJsonValue areaId = row.value(QStringLiteral("area_id"));
    const QJsonValue area = row.value(QStringLiteral("area"));
    // An "area_id" that is text wins even when empty; "area" is then not consulted.
    project.areaId = areaId.isString() ? areaId.toString() : area.isString() ? area.toString() : QString();
    return project;
}

QString GTDProjectRef::withoutProgressCookies(const QString &title)
{
    // "Paint [2/5]" becomes "Paint", but "[1/3] Paint" keeps the blank after the cookie.
    static const QRegularExpression cookie(QStringLiteral("\\s*\\[\\d+/\\d+\\]"));
    QString result = title;
    result.remove(cookie);
    return result;
}
