#pragma once

#include <QWidget>

// The first onboarding page: a green check mark, "Welcome to Tarsel" and what
// comes next.
class WelcomeStepView : public QWidget
{
    Q_OBJECT
public:
    explicit WelcomeStepView(QWidget *parent = nullptr);
};
