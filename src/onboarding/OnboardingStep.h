#pragma once

#include <QList>
#include <QString>

#include <optional>

// The steps of the first-run onboarding flow, in the order the flow shows them.
enum class OnboardingStep { Welcome, GtdSetup, Permissions, Integrations, Complete };

// Conversions and order of the onboarding steps.
namespace OnboardingSteps {

// "welcome", "gtdSetup", "permissions", "integrations", "complete".
QString rawValue(OnboardingStep step);
// The step with this exact raw value; nothing for any other text.
std::optional<OnboardingStep> fromRawValue(const QString &text);
// Every step in flow order.
QList<OnboardingStep> all();
// The following step; nothing after Complete.
std::optional<OnboardingStep> next(OnboardingStep step);
// The preceding step; nothing before Welcome.
std::optional<OnboardingStep> previous(OnboardingStep step);

} // namespace OnboardingSteps
