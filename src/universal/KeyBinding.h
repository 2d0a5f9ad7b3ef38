#pragma once

#include <QString>
#include <QUuid>
#include <Qt>

#include <optional>

// A key a mode lists in the help overlay (for display only: nothing
// dispatches keys from it). Every binding made gets a new id.
struct KeyBinding
{
    KeyBinding(QString key, Qt::KeyboardModifiers modifiers, QString action, std::optional<QString> group = {});

    QUuid id;
    QString key;
    Qt::KeyboardModifiers modifiers;
    QString action;
    std::optional<QString> group;

    // The modifiers (Ctrl, Shift, Alt, Meta, in that order) followed by the
    // key upper-cased: "J", "Ctrl+Shift+P", "ESC".
    QString displayString() const;
};
