#pragma once

#include "onboarding/OnboardingStep.h"

#include <QObject>

#include <functional>
#include <set>

// How far the user has come through the first-run onboarding, and whether it
// is complete. Kept in the defaults under "tarsel.onboarding.currentStep",
// "tarsel.onboarding.completedSteps" and "tarsel.onboarding.skippedSteps";
// the Boolean "onboardingComplete" of earlier versions is read at load and
// written (true only) once onboarding is complete. Every change is saved at
// once; loading writes nothing. Its log lines go to the structured log under
// the category onboarding. Main thread only.
class OnboardingState : public QObject
{
    Q_OBJECT

public:
    static constexpr const char *currentStepKey = "tarsel.onboarding.currentStep";
    static constexpr const char *completedStepsKey = "tarsel.onboarding.completedSteps";
    static constexpr const char *skippedStepsKey = "tarsel.onboarding.skippedSteps";
    static constexpr const char *legacyCompleteKey = "onboardingComplete";
    // Declared for the start-up coordinator, which observes it; nothing posts it.
    static constexpr const char *onboardingCompleteNotification = "tarsel.onboarding.complete";

    static OnboardingState &shared();

    // A state loaded from the standard defaults; shared() is the one the
    // application uses.
    explicit OnboardingState(QObject *parent = nullptr);

    OnboardingStep currentStep() const;
    const std::set<OnboardingStep> &completedSteps() const;
    const std::set<OnboardingStep> &skippedSteps() const;
    // True exactly when the completed steps contain Complete.
    bool isComplete() const;

    void advance();
    void goBack();
    void reset();
    void markComplete();

    // Calls fn now when onboarding is already complete, and again each time the
    // completed steps are given a value that contains Complete, as long as
    // context lives.
    QMetaObject::Connection observeCompletion(QObject *context, std::function<void()> fn);

Q_SIGNALS:
    // Emitted on every assignment, as the flow and the coordinator expect.
    void currentStepChanged(OnboardingStep step);
    void completedStepsChanged();
    void skippedStepsChanged();
    // Each new value of the completed steps that contains Complete.
    void completed();

private:
    void load();
    void save();
    void setCurrentStep(OnboardingStep step);
    void setCompletedSteps(std::set<OnboardingStep> steps);
    void setSkippedSteps(std::set<OnboardingStep> steps);
    static std::set<OnboardingStep> loadSteps(const QString &key);

    OnboardingStep m_currentStep = OnboardingStep::Welcome;
    std::set<OnboardingStep> m_completedSteps;
    std::set<OnboardingStep> m_skippedSteps;
};
