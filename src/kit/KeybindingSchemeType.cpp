/*
 * Converts scheme types to the text kept in the defaults and back, with parsing driven by the list
 * of all cases. Changing a raw value makes choices already stored under the old text unreadable.
 */
#include "kit/KeybindingSchemeType.h"

QString keybindingSchemeTypeRawValue(KeybindingSchemeType type)
{
    switch (type) {
    case KeybindingSchemeType::vim:
        return QStringLiteral("vim");
    case KeybindingSchemeType::emacs:
        return QStringLiteral("emacs");
    case KeybindingSchemeType::standard:
        return QStringLiteral("standard");
    }
    return QString();
}

std::optional<KeybindingSchemeType> keybindingSchemeTypeFromRawValue(const QString &rawValue)
{
    for (KeybindingSchemeType type : keybindingSchemeTypeAllCases()) {
        if (keybindingSchemeTypeRawValue(type) == rawValue)
            return type;
    }
    return std::nullopt;
}

QList<KeybindingSchemeType> keybindingSchemeTypeAllCases()
{
    // Parsing walks this list too, so a scheme left out here could be stored but not loaded again.
    return {KeybindingSchemeType::vim, KeybindingSchemeType::emacs, KeybindingSchemeType::standard};
}
