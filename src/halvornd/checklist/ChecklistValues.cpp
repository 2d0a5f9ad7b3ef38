/*
 * Turns an item's query into a number or text by sending a request through the dispatcher and
 * picking one field from the reply. Replies are kept per module and command until clear(), so a
 * caller clears once per round and then computes its items.
 */
#include "halvornd/checklist/ChecklistValues.h"

#include "halvornd/server/Dispatcher.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

bool ChecklistValues::isAllowed(const QString &module, const QString &cmd)
{
    static const QStringList reads{
        QStringLiteral("tasks"),       QStringLiteral("projects"),        QStringLiteral("areas"),
        QStringLiteral("metrics"),     QStringLiteral("tags"),            QStringLiteral("agenda"),
        QStringLiteral("inbox_tasks"), QStringLiteral("review_projects"), QStringLiteral("archived"),
        QStringLiteral("list_archive"), QStringLiteral("references"),     QStringLiteral("reference_inbox_count"),
    };
    // Both parts must match exactly, including case. A command added here becomes runnable from
    // template text, so it must not change data.
    return module == QLatin1String("gtd") && reads.contains(cmd);
}

std::optional<QJsonValue> ChecklistValues::compute(const ChecklistTemplate::Item &item)
{
    if (item.type != ChecklistTemplate::ItemType::Dynamic || !item.query)
        return std::nullopt;
    const QString module = item.query->value(0);
    const QString cmd = item.query->value(1);
    const QString field = item.query->value(2);
    if (!isAllowed(module, cmd))
        return std::nullopt;
    // The field is not part of the key: two items reading different fields of one command cost a
    // single request.
    const QString key = module + QLatin1Char('/') + cmd;
    if (!m_data.contains(key)) {
        const QJsonObject request{{QStringLiteral("module"), module}, {QStringLiteral("cmd"), cmd}};
        const QByteArray reply = m_dispatcher.handle(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
        const QJsonObject r = QJsonDocument::fromJson(reply).object();
        // A failed request is stored as null, so it is not repeated in the same round.
        m_data.insert(key, r.value(QStringLiteral("success")).toBool() ? r.value(QStringLiteral("data")) : QJsonValue());
    }
    const QJsonValue data = m_data.value(key);
    QJsonValue value;
    // An array of three entries gives 3 for an empty field or `count`; an object whose field holds
    // an array gives that array's size. Booleans, nulls and objects give nothing.
    if (data.isObject())
        value = data.toObject().value(field);
    else if (data.isArray() && (field.isEmpty() || field == QLatin1String("count")))
        value = QJsonValue(qint64(data.toArray().size()));
    else if (field.isEmpty())
        value = data;
    if (value.isDouble() || value.isString())
        return value;
    if (value.isArray())
        return QJsonValue(qint64(value.toArray().size()));
    return std::nullopt;
}
