#pragma once

#include <QString>

#include <optional>

// The input modes of keyboard control; the raw value is the case name.
enum class KeybindingMode { normal, insert, visual, command, search };

QString keybindingModeRawValue(KeybindingMode mode);
// Exactly one of the raw values (case-sensitive); none for any other text.
std::optional<KeybindingMode> keybindingModeFromRawValue(const QString &rawValue);
