#pragma once

#include <QWidget>

#include <functional>

class OnboardingState;
class QPushButton;

// The last onboarding page. "Start Using Tarsel" marks onboarding complete
// and then runs onStart, which lets the host finish the flow.
class CompleteStepView : public QWidget
{
    Q_OBJECT
public:
    CompleteStepView(OnboardingState &state, std::function<void()> onStart, QWidget *parent = nullptr);

    QPushButton *startButton() const { return m_start; }

private:
    QPushButton *m_start = nullptr;
};
