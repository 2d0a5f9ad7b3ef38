/*
 * Builds a context record from three texts or from a JSON object; both ways leave the id to its
 * default initialiser.
 */
#include "settings/ContextItem.h"

#include "settings/ConfigJson.h"

ContextItem::ContextItem(QString tag, QString name, QString icon)
    : tag(std::move(tag)), name(std::move(name)), icon(std::move(icon))
{
}

ContextItem ContextItem::fromJson(const QJsonObject &object)
{
    return ContextItem(ConfigJson::text(object, QStringLiteral("tag")), ConfigJson::text(object, QStringLiteral("name")),
                       ConfigJson::text(object, QStringLiteral("icon")));
}
