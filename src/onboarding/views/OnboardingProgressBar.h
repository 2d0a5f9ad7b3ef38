#pragma once

#include "onboarding/OnboardingStep.h"

#include <QWidget>

// Five thin bars, one per onboarding step: blue up to and including the
// current step, faint after it.
class OnboardingProgressBar : public QWidget
{
    Q_OBJECT
public:
    explicit OnboardingProgressBar(OnboardingStep currentStep, QWidget *parent = nullptr);

    OnboardingStep currentStep() const { return m_currentStep; }
    void setCurrentStep(OnboardingStep step);
    // How many bars are blue.
    int filledBars() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    OnboardingStep m_currentStep;
};
