/*
 * Maps log categories to their text and back through one table, so both directions agree as long
 * as each category has one row.
 */
#include "base/LogCategory.h"

#include <array>

namespace {
struct Named
{
    LogCategory category;
    const char *name;
};
constexpr std::array<Named, 9> kCategories{{
    {LogCategory::App, "app"},
    {LogCategory::Permissions, "permissions"},
    {LogCategory::Onboarding, "onboarding"},
    {LogCategory::Daemon, "daemon"},
    {LogCategory::Sync, "sync"},
    {LogCategory::Ui, "ui"},
    {LogCategory::Network, "network"},
    {LogCategory::Storage, "storage"},
    {LogCategory::Error, "error"},
}};
} // namespace

QString logCategoryRawValue(LogCategory category)
{
    for (const Named &n : kCategories) {
        if (n.category == category)
            return QString::fromLatin1(n.name);
    }
    // Reached only for a category without a row in kCategories.
    return {};
}

std::optional<LogCategory> logCategoryFromRawValue(const QString &rawValue)
{
    for (const Named &n : kCategories) {
        // The match is exact and case-sensitive: "sync" is found, "Sync" is not.
        if (rawValue == QLatin1String(n.name))
            return n.category;
    }
    return std::nullopt;
}
