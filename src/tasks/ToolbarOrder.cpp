/*
 * Turns the filter bar's item order into JSON text and back, repairs what was stored, and applies
 * single drag steps. The bytes from stored() are meant for repair(), which decodes them, drops
 * repeats, adds missing items and collects log lines. repair() writes nothing itself: its Write
 * value tells the caller whether and when to pass the order to store(). The defaults entry is the
 * sole state; everything else works on its arguments.
 */
#include "tasks/ToolbarOrder.h"

#include "platform/Defaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSet>

#include <algorithm>

QByteArray ToolbarOrder::encode(const QList<FilterToolbarItem> &order)
{
    QJsonArray array;
    for (FilterToolbarItem item : order)
        array.append(FilterToolbarItems::rawValue(item));
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// One bad entry rejects the whole list, so an unknown raw value loses the saved order instead of
// being skipped. An empty array decodes to an empty list, and repeats pass through; repair() deals
// with both.
std::optional<QList<FilterToolbarItem>> ToolbarOrder::decode(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<FilterToolbarItem> order;
    for (const QJsonValue &value : document.array()) {
        if (!value.isString())
            return std::nullopt;
        const auto item = FilterToolbarItems::fromRaw(value.toString());
        if (!item)
            return std::nullopt;
        order.append(*item);
    }
    return order;
}

QString ToolbarOrder::listText(const QList<FilterToolbarItem> &order)
{
    QStringList quoted;
    for (FilterToolbarItem item : order)
        quoted.append(QLatin1Char('"') + FilterToolbarItems::rawValue(item) + QLatin1Char('"'));
    return QLatin1Char('[') + quoted.join(QStringLiteral(", ")) + QLatin1Char(']');
}

ToolbarOrder::Loaded ToolbarOrder::repair(const std::optional<QByteArray> &stored)
{
    Loaded result;
    result.log.append(QStringLiteral("🔧 Loading toolbar order..."));
    // An absent key is replaced by the encoded default, so it takes the same path as a stored
    // order and asks for no write.
    const QByteArray bytes = stored.value_or(encode(FilterToolbarItems::allCases()));
    const auto decoded = decode(bytes);
    if (!decoded) {
        result.log.append(QStringLiteral("⚠️ Failed to decode toolbar order, using default"));
        result.order = FilterToolbarItems::allCases();
        result.write = Write::now;
        result.log.append(QStringLiteral("💾 Saved default toolbar order: ") + listText(result.order));
        result.log.append(QStringLiteral("📊 Final toolbar order: ") + listText(result.order));
        return result;
    }
    result.log.append(QStringLiteral("📋 Decoded existing order: ") + listText(*decoded));
    // One control per item: a repeated entry keeps its first place.
    QList<FilterToolbarItem> order;
    for (FilterToolbarItem item : *decoded) {
        if (!order.contains(item))
            order.append(item);
    }
    QList<FilterToolbarItem> missing;
    for (FilterToolbarItem item : FilterToolbarItems::allCases()) {
        if (!order.contains(item))
            missing.append(item);
    }
    // Sorting by raw value keeps the appended order independent of the order in allCases(): with
    // "state" and "area" both missing, "area" goes first.
    std::sort(missing.begin(), missing.end(), [](FilterToolbarItem a, FilterToolbarItem b) {
        return FilterToolbarItems::rawValue(a) < FilterToolbarItems::rawValue(b);
    });
    if (!missing.isEmpty()) {
        QStringList names;
        for (FilterToolbarItem item : missing)
            names.append(FilterToolbarItems::rawValue(item));
        result.log.append(QStringLiteral("⚠️ Found %1 new toolbar items to add: ").arg(missing.size())
                          + listText(missing));
        order.append(missing);
        result.log.append(QStringLiteral("✅ Migrated order: ") + listText(order));
        result.write = Write::later;
    } else if (order.size() != decoded->size()) {
        // Nothing was missing, so a shorter list means a repeat was dropped: eight entries with
        // one repeated leave seven.
        result.write = Write::later;
    } else {
        result.log.append(QStringLiteral("✓ No migration needed, using existing order"));
    }
    result.order = order;
    result.log.append(QStringLiteral("📊 Final toolbar order: ") + listText(order));
    return result;
}

std::optional<QByteArray> ToolbarOrder::stored()
{
    const auto text = Defaults::standard().string(QLatin1String(defaultsKey));
    if (!text)
        return std::nullopt;
    return text->toUtf8();
}

void ToolbarOrder::store(const QList<FilterToolbarItem> &order)
{
    // encode() gives UTF-8, and stored() turns the text back into UTF-8, so the bytes survive the
    // round trip.
    Defaults::standard().setValue(QLatin1String(defaultsKey), QString::fromUtf8(encode(order)));
}

bool ToolbarOrder::reorderStep(QList<FilterToolbarItem> &items, std::optional<FilterToolbarItem> dragged,
                               FilterToolbarItem target)
{
    if (!dragged || *dragged == target)
        return false;
    const qsizetype from = items.indexOf(*dragged);
    const qsizetype to = items.indexOf(target);
    if (from < 0 || to < 0)
        return false;
    // The item is taken out and put back so that it ends at index `to`: in [a, b, c], a dragged
    // over c gives [b, c, a], and c dragged over a gives [c, a, b].
    items.move(from, to);
    return true;
}
