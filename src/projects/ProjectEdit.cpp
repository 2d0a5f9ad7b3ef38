#include "projects/ProjectEdit.h"

#include "data/SafeDateParser.h"

namespace {
bool sameDay(const std::optional<QDateTime> &a, const std::optional<QDateTime> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || a->toLocalTime().date() == b->toLocalTime().date();
}

QJsonValue propertyValue(const QMap<QString, QString> &properties, const QString &key)
{
    const QString value = properties.value(key);
    return value.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(value);
}
} // namespace

QJsonObject ProjectEdit::updateParams(const ProjectItem &before) const
{
    const ProjectItem &p = project;
    QJsonObject params{{QStringLiteral("task_id"), p.taskId}};
    // Unchanged members are not sent, so the heading keeps its bytes (a
    // title sent back would move a progress cookie to the end).
    if (p.title != before.title)
        params.insert(QStringLiteral("title"), p.title);
    if (p.isFocus != before.isFocus)
        params.insert(QStringLiteral("focus"), p.isFocus ? QStringLiteral("t") : QString());
    if (descriptionChanged)
        params.insert(QStringLiteral("description"), p.description);
    if (p.deadline) {
        if (!sameDay(p.deadline, before.deadline))
            params.insert(QStringLiteral("deadline"), formatISO8601(p.deadline->toUTC()));
    } else if (before.deadline) {
        params.insert(QStringLiteral("deadline"), QString());
    }
    if (!sameDay(p.scheduled, before.scheduled)) {
        params.insert(QStringLiteral("scheduled"),
                      p.scheduled ? p.scheduled->toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd")) : QString());
    }
    QJsonObject props;
    for (const char *name : {"OUTCOME", "HORIZON"}) {
        const QString key = QString::fromLatin1(name);
        if (p.properties.value(key) != before.properties.value(key))
            props.insert(key, propertyValue(p.properties, key));
    }
    if (!props.isEmpty())
        params.insert(QStringLiteral("props"), props);
    return params;
}

QStringList ProjectEdit::conflicts(const ProjectItem &before, const ProjectItem &onDisk) const
{
    const ProjectItem &p = project;
    QStringList clashes;
    // Changed here, changed there, and not to the same value.
    const auto check = [&clashes](const char *field, bool mine, bool theirs, bool same) {
        if (mine && theirs && !same)
            clashes.append(QString::fromLatin1(field));
    };
    check("title", p.title != before.title, onDisk.title != before.title, onDisk.title == p.title);
    check("focus", p.isFocus != before.isFocus, onDisk.isFocus != before.isFocus, onDisk.isFocus == p.isFocus);
    check("notes", descriptionChanged, onDisk.description != before.description, onDisk.description == p.description);
    check("deadline", !sameDay(p.deadline, before.deadline), !sameDay(onDisk.deadline, before.deadline),
          sameDay(onDisk.deadline, p.deadline));
    check("scheduled", !sameDay(p.scheduled, before.scheduled), !sameDay(onDisk.scheduled, before.scheduled),
          sameDay(onDisk.scheduled, p.scheduled));
    for (const char *name : {"OUTCOME", "HORIZON"}) {
        const QString key = QString::fromLatin1(name);
        const QString mine = p.properties.value(key);
        const QString was = before.properties.value(key);
        const QString theirs = onDisk.properties.value(key);
        check(name, mine != was, theirs != was, theirs == mine);
    }
    check("area", p.areaId != before.areaId, onDisk.areaId != before.areaId, onDisk.areaId == p.areaId);
    return clashes;
}
