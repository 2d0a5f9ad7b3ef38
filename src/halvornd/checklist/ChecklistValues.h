#pragma once

#include "halvornd/checklist/ChecklistTemplate.h"

#include <QHash>
#include <QJsonValue>
#include <QString>

#include <optional>

class Dispatcher;

// Computes the values of dynamic items: the item's `:QUERY: module cmd
// field` is run as a request of our own, and `field` of its data is the
// value. A template is user text, so only read commands of the gtd module
// are run; anything else gives no value.
class ChecklistValues
{
public:
    explicit ChecklistValues(Dispatcher &dispatcher) : m_dispatcher(dispatcher) {}

    // A number or a text; nothing for items without a usable query.
    std::optional<QJsonValue> compute(const ChecklistTemplate::Item &item);

    static bool isAllowed(const QString &module, const QString &cmd);

    // Forgets the data of earlier requests (one computation round shares them).
    void clear() { m_data.clear(); }

private:
    Dispatcher &m_dispatcher;
    QHash<QString, QJsonValue> m_data; // "module/cmd" -> data
};
