#pragma once

#include <QString>

#include <optional>

// The state of one of the desktop permissions Tarsel uses. Only Authorized
// counts as granted; the other three count alike as not granted.
enum class PermissionState { NotDetermined, Denied, Authorized, Restricted };

namespace PermissionStates {
// "notDetermined", "denied", "authorized", "restricted".
QString rawValue(PermissionState state);
// The state with this exact raw value; nothing for any other text.
std::optional<PermissionState> fromRawValue(const QString &text);
} // namespace PermissionStates
