#pragma once

#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>

// halvornd's compact form of its task and project lists,
// {"fields":["task_id",...],"rows":[["id-1",...],...]}, asked for with a
// `fields` list: only the members a screen reads, without repeating the
// member names in every row.
class CompactRows
{
public:
    // The rows as objects with the asked members, for readers of the whole
    // objects: a "properties.NAME" field becomes NAME in the object's
    // "properties" (left out when null, as the drawer has no such key).
    // A list (a halvornd that ignores `fields` answers the whole objects) is
    // given back as it is; anything else gives nothing.
    static std::optional<QJsonArray> objects(const QJsonValue &data);
};
