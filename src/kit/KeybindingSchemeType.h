#pragma once

#include <QList>
#include <QString>

#include <optional>

// The key-binding schemes; the raw value is the case name.
enum class KeybindingSchemeType { vim, emacs, standard };

QString keybindingSchemeTypeRawValue(KeybindingSchemeType type);
// Exactly one of the raw values (case-sensitive); none for any other text.
std::optional<KeybindingSchemeType> keybindingSchemeTypeFromRawValue(const QString &rawValue);
// vim, emacs, standard: the order the schemes are offered in.
QList<KeybindingSchemeType> keybindingSchemeTypeAllCases();
