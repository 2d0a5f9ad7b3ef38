/*
 * Translates states to text and back by position: the enum value is the index into one table of
 * names, so both must keep the same order.
 */
#include "onboarding/PermissionState.h"

#include <array>

namespace {
constexpr std::array<const char *, 4> permissionStateNames = {"notDetermined", "denied", "authorized", "restricted"};
} // namespace

QString PermissionStates::rawValue(PermissionState state)
{
    return QString::fromLatin1(permissionStateNames.at(std::size_t(state)));
}

std::optional<PermissionState> PermissionStates::fromRawValue(const QString &text)
{
    for (std::size_t i = 0; i < permissionStateNames.size(); ++i) {
        if (text == QLatin1String(permissionStateNames[i]))
            return PermissionState(i);
    }
    return std::nullopt;
}
