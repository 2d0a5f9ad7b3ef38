#pragma once

#include <QWidget>
#include <functional>

// The card shown instead of the main content when a critical start-up check
// failed: it says setup is required and offers Continue, which calls
// onComplete. It repairs nothing.
class SetupWizardView : public QWidget
{
    Q_OBJECT
public:
    explicit SetupWizardView(std::function<void()> onComplete, QWidget *parent = nullptr);
};
