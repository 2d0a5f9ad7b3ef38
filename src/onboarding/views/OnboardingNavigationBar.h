#pragma once

#include "onboarding/OnboardingStep.h"

#include <QWidget>

#include <functional>

class QPushButton;

// The row under the onboarding pages: Back on the three middle steps, and
// the forward button ("Get Started", "Continue", "Skip") on every step but the
// last. Return presses the forward button, Alt+Left presses Back.
class OnboardingNavigationBar : public QWidget
{
    Q_OBJECT
public:
    OnboardingNavigationBar(OnboardingStep currentStep, bool canAdvance, std::function<void()> onBack,
                            std::function<void()> onNext, QWidget *parent = nullptr);

    static bool showsBack(OnboardingStep step);
    static QString nextButtonTitle(OnboardingStep step);

    // Null when the step has none.
    QPushButton *backButton() const { return m_back; }
    QPushButton *nextButton() const { return m_next; }
    void setCanAdvance(bool canAdvance);

private:
    OnboardingStep m_step;
    QPushButton *m_back = nullptr;
    QPushButton *m_next = nullptr;
};
