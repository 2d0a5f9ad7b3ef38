/*
 * Converts onboarding steps to and from their stored texts and walks their order by arithmetic on
 * the enum values. The enum, the rawValues array and the list in all() must therefore keep the
 * same order.
 */
#include "onboarding/OnboardingStep.h"

#include <array>

namespace {

// Position i belongs to the enumerator with value i. OnboardingState stores these texts, so after
// a change here the old text would no longer be recognised at load.
constexpr std::array<const char *, 5> rawValues = {"welcome", "gtdSetup", "permissions", "integrations", "complete"};

} // namespace

QString OnboardingSteps::rawValue(OnboardingStep step)
{
    return QString::fromLatin1(rawValues.at(std::size_t(step)));
}

std::optional<OnboardingStep> OnboardingSteps::fromRawValue(const QString &text)
{
    for (std::size_t i = 0; i < rawValues.size(); ++i) {
        if (text == QLatin1String(rawValues[i]))
            return OnboardingStep(i);
    }
    return std::nullopt;
}

QList<OnboardingStep> OnboardingSteps::all()
{
    return {OnboardingStep::Welcome, OnboardingStep::GtdSetup, OnboardingStep::Permissions,
            OnboardingStep::Integrations, OnboardingStep::Complete};
}

std::optional<OnboardingStep> OnboardingSteps::next(OnboardingStep step)
{
    // Without this check Complete (4) would become 5, which is no step.
    if (step == OnboardingStep::Complete)
        return std::nullopt;
    return OnboardingStep(int(step) + 1);
}

std::optional<OnboardingStep> OnboardingSteps::previous(OnboardingStep step)
{
    if (step == OnboardingStep::Welcome)
        return std::nullopt;
    return OnboardingStep(int(step) - 1);
}
