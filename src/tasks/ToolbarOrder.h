#pragma once

#include "tasks/FilterToolbarItem.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

// The order of the filter bar's controls, kept in the defaults under
// "taskToolbarOrder" as compact JSON text (an array of raw values). Absent,
// it is the default order; `tarsel --reset-toolbar` removes it.
class ToolbarOrder
{
public:
    static constexpr const char *defaultsKey = "taskToolbarOrder";

    static QByteArray encode(const QList<FilterToolbarItem> &order);
    // None unless the bytes are a JSON array of the seven raw values.
    static std::optional<QList<FilterToolbarItem>> decode(const QByteArray &bytes);
    // `["state", "area"]`: how orders appear in the log lines.
    static QString listText(const QList<FilterToolbarItem> &order);

    enum class Write { none, now, later };
    struct Loaded {
        QList<FilterToolbarItem> order;
        // none: use as is; now: the default replaced unreadable bytes;
        // later: items were added (or a repeat dropped) and the result is to
        // be stored in a later turn of the event loop.
        Write write = Write::none;
        QStringList log;
    };
    // Reads a stored value (none: the key is absent) and repairs it: bytes
    // that do not decode give the default order; missing items are appended
    // in raw-value order; a repeated item keeps its first place only.
    static Loaded repair(const std::optional<QByteArray> &stored);

    // The stored bytes, none when the key is absent or not a text.
    static std::optional<QByteArray> stored();
    static void store(const QList<FilterToolbarItem> &order);

    // One step of a drag: the dragged item moves to the target's index
    // (after it when moving right, before it when moving left). False when
    // nothing moved (no drag, the item over itself, either one missing).
    static bool reorderStep(QList<FilterToolbarItem> &items, std::optional<FilterToolbarItem> dragged,
                            FilterToolbarItem target);
};
