#include "universal/KeyBinding.h"

KeyBinding::KeyBinding(QString key, Qt::KeyboardModifiers modifiers, QString action, std::optional<QString> group)
    : id(QUuid::createUuid())
    , key(std::move(key))
    , modifiers(modifiers)
    , action(std::move(action))
    , group(std::move(group))
{
}

QString KeyBinding::displayString() const
{
    // The modifiers by their key-cap names, in the order Ctrl, Shift, Alt,
    // Meta, then the key upper-cased.
    QString parts;
    if (modifiers & Qt::ControlModifier)
        parts += QStringLiteral("Ctrl+");
    if (modifiers & Qt::ShiftModifier)
        parts += QStringLiteral("Shift+");
    if (modifiers & Qt::AltModifier)
        parts += QStringLiteral("Alt+");
    if (modifiers & Qt::MetaModifier)
        parts += QStringLiteral("Meta+");
    return parts + key.toUpper();
}
