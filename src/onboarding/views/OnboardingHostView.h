#pragma once

#include "onboarding/OnboardingStep.h"

#include <QWidget>

#include <functional>

class OnboardingNavigationBar;
class OnboardingProgressBar;
class OnboardingState;
class PermissionCoordinator;
class QLabel;

// The onboarding and Setup Assistant windows' content: the progress bar, the
// current step's page and the navigation bar. It moves the shared onboarding
// state forward and back, enables the forward button per step (the GTD step
// needs a stored folder) and calls onComplete once onboarding is finished,
// by the forward button or by the last page's "Start Using Tarsel"; never
// merely because the state was complete already. Return presses the page's
// default button, Alt+Left goes back.
class OnboardingHostView : public QWidget
{
    Q_OBJECT
public:
    explicit OnboardingHostView(std::function<void()> onComplete, QWidget *parent = nullptr);
    // With a given state and coordinator (tests).
    OnboardingHostView(std::function<void()> onComplete, OnboardingState &state, PermissionCoordinator &coordinator,
                       QWidget *parent = nullptr);

    static constexpr int hostWidth = 540;
    static constexpr int hostHeight = 580;
    static constexpr int stepWidth = 440;

    OnboardingStep shownStep() const { return m_shownStep; }
    QWidget *stepView() const { return m_stepView; }
    OnboardingNavigationBar *navigationBar() const { return m_navigation; }
    OnboardingProgressBar *progressBar() const { return m_progress; }
    bool canAdvanceFromCurrentStep() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void showStep(OnboardingStep step);
    void advanceStep();
    void pressDefaultButton();
    void updateCanAdvance();
    void finish();

    OnboardingState &m_state;
    PermissionCoordinator &m_coordinator;
    std::function<void()> m_onComplete;
    OnboardingStep m_shownStep = OnboardingStep::Welcome;
    OnboardingProgressBar *m_progress = nullptr;
    QWidget *m_stepSlot = nullptr;
    QWidget *m_stepView = nullptr;
    OnboardingNavigationBar *m_navigation = nullptr;
};
