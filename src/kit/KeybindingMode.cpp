/*
 * Converts input modes to their text form and back. Parsing searches the list of modes and
 * compares each one's raw value, so the texts are written down in one place only.
 */
#include "kit/KeybindingMode.h"

#include <array>

namespace {

// Parsing knows just the modes listed here: a new mode needs an entry as well as a case in the
// switch below, and the array size raised.
constexpr std::array<KeybindingMode, 5> allKeybindingModes{KeybindingMode::normal, KeybindingMode::insert,
                                                           KeybindingMode::visual, KeybindingMode::command,
                                                           KeybindingMode::search};

} // namespace

QString keybindingModeRawValue(KeybindingMode mode)
{
    switch (mode) {
    case KeybindingMode::normal:
        return QStringLiteral("normal");
    case KeybindingMode::insert:
        return QStringLiteral("insert");
    case KeybindingMode::visual:
        return QStringLiteral("visual");
    case KeybindingMode::command:
        return QStringLiteral("command");
    case KeybindingMode::search:
        return QStringLiteral("search");
    }
    return QString();
}

std::optional<KeybindingMode> keybindingModeFromRawValue(const QString &rawValue)
{
    // For "visual" the first two modes fail to match and the third is returned; "Visual" matches
    // none.
    for (KeybindingMode mode : allKeybindingModes) {
        if (keybindingModeRawValue(mode) == rawValue)
            return mode;
    }
    return std::nullopt;
}
