#pragma once

#include "kit/VimOperator.h"

#include <QChar>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

// The in-app clipboard of yanked list items: a default register and named
// registers, in memory only (neither stored nor copied to the system
// clipboard). One instance for the process; main thread only.
class GTDClipboard
{
public:
    struct ClipboardItem {
        enum class ItemType { task, project, area };
        ItemType type = ItemType::task;
        QString id;
        QVariantMap data;
        QDateTime timestamp;
    };

    static GTDClipboard &shared();

    QList<ClipboardItem> defaultRegister;
    QHash<QChar, QList<ClipboardItem>> namedRegisters;
    std::optional<VimOperator> lastOperation;

    // Replaces the register's items (the default register without one) and
    // notes the yank.
    void yank(const QList<ClipboardItem> &items, std::optional<QChar> register_ = std::nullopt);
    // Adds one item to the register.
    void store(const ClipboardItem &item, std::optional<QChar> register_ = std::nullopt);
    QList<ClipboardItem> retrieve(std::optional<QChar> register_ = std::nullopt) const;
    void clear(std::optional<QChar> register_ = std::nullopt);

private:
    GTDClipboard() = default;
    QList<ClipboardItem> &registerFor(std::optional<QChar> register_);
};
