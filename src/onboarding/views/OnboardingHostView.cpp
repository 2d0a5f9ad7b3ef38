/*
 * Holds one page and one navigation row at a time, both built afresh in showStep for the step to
 * be shown. The forward button runs advanceStep, which moves the state, and the state's
 * currentStepChanged signal leads back into showStep, so a page change goes through the state and
 * not straight from button to page. Back takes the same way through goBack. The forward button's
 * gate is worked out from the state and the stored folder, again whenever that folder's key
 * changes. Both the forward button and the last page's start button end in finish.
 */
#include "onboarding/views/OnboardingHostView.h"

#include "onboarding/OnboardingState.h"
#include "onboarding/PermissionCoordinator.h"
#include "onboarding/views/CompleteStepView.h"
#include "onboarding/views/GTDSetupStepView.h"
#include "onboarding/views/IntegrationsStepView.h"
#include "onboarding/views/OnboardingNavigationBar.h"
#include "onboarding/views/OnboardingProgressBar.h"
#include "onboarding/views/OnboardingStyle.h"
#include "onboarding/views/PermissionsStepView.h"
#include "onboarding/views/WelcomeStepView.h"
#include "platform/Defaults.h"
#include "base/Logger.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

OnboardingHostView::OnboardingHostView(std::function<void()> onComplete, QWidget *parent)
    : OnboardingHostView(std::move(onComplete), OnboardingState::shared(), PermissionCoordinator::shared(), parent)
{
}

// The state and the coordinator are kept as references, so both must outlive this widget.
OnboardingHostView::OnboardingHostView(std::function<void()> onComplete, OnboardingState &state,
                                       PermissionCoordinator &coordinator, QWidget *parent)
    : QWidget(parent)
    , m_state(state)
    , m_coordinator(coordinator)
    , m_onComplete(std::move(onComplete))
{
    setObjectName(QStringLiteral("OnboardingHostView"));
    setFixedSize(hostWidth, hostHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_progress = new OnboardingProgressBar(m_state.currentStep(), this);
    column->addWidget(m_progress);
    column->addStretch(1);
    // The step's page goes here (index 2), at most 440 wide.
    column->addStretch(1);

    // Qt has separate codes for the main Return key and the keypad's Enter, so each needs its own
    // shortcut.
    for (const QKeySequence &key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        auto *shortcut = new QShortcut(key, this);
        // The keys work while the focus is on this widget or inside it, so other parts of the same
        // window keep their own Return.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, &OnboardingHostView::pressDefaultButton);
    }
    connect(&m_state, &OnboardingState::currentStepChanged, this, &OnboardingHostView::showStep);
    // The GTD step's forward button follows the stored folder as it is typed.
    connect(&Defaults::standard(), &Defaults::changed, this, [this](const QString &key) {
        // The signal reports each changed key; the others have no say in the gate.
        if (key == QLatin1String(GTDSetupStepView::gtdDirectoryKey))
            updateCanAdvance();
    });
    // Connecting does not replay the current step, so the first page is built by hand.
    showStep(m_state.currentStep());
}

bool OnboardingHostView::canAdvanceFromCurrentStep() const
{
    switch (m_state.currentStep()) {
    case OnboardingStep::Welcome:
    case OnboardingStep::Permissions:
    case OnboardingStep::Integrations: return true;
    case OnboardingStep::GtdSetup:
        // A missing value and an empty text count the same here. Whether the folder is usable is
        // checked later, by advanceStep.
        return !Defaults::standard().string(QLatin1String(GTDSetupStepView::gtdDirectoryKey)).value_or(QString()).isEmpty();
    case OnboardingStep::Complete: break;
    }
    return false;
}

void OnboardingHostView::showStep(OnboardingStep step)
{
    // The cast holds because the constructor installs a QVBoxLayout and nothing here replaces it.
    auto *column = static_cast<QVBoxLayout *>(layout());
    if (m_stepSlot) {
        column->removeWidget(m_stepSlot);
        // A step change usually starts from a click inside the old page or row, so deleting at
        // once would destroy the button while its signal is still running. deleteLater waits for
        // the event loop.
        m_stepSlot->deleteLater();
    }
    if (m_navigation) {
        column->removeWidget(m_navigation);
        m_navigation->deleteLater();
    }
    m_shownStep = step;
    m_progress->setCurrentStep(step);
    // The page is centred at its full width, so its wrapped texts take the
    // height they need at that width.
    m_stepSlot = new QWidget(this);
    auto *centre = new QHBoxLayout(m_stepSlot);
    centre->setContentsMargins(0, 0, 0, 0);
    switch (step) {
    case OnboardingStep::Welcome: m_stepView = new WelcomeStepView(m_stepSlot); break;
    case OnboardingStep::GtdSetup: m_stepView = new GTDSetupStepView(m_stepSlot); break;
    case OnboardingStep::Permissions: m_stepView = new PermissionsStepView(&m_coordinator, m_stepSlot); break;
    case OnboardingStep::Integrations: m_stepView = new IntegrationsStepView(m_stepSlot); break;
    case OnboardingStep::Complete: m_stepView = new CompleteStepView(m_state, [this] { finish(); }, m_stepSlot); break;
    }
    m_stepView->setFixedWidth(stepWidth);
    centre->addStretch(1);
    centre->addWidget(m_stepView);
    centre->addStretch(1);
    // With the old page and row removed, the column holds the progress bar (0) and two stretches
    // (1 and 2). Inserting at 2 puts the page between the stretches, and the navigation row then
    // goes to the end. Removing them later would shift these positions.
    column->insertWidget(2, m_stepSlot);
    // The gate is read from m_state, not from the step argument, so the two must agree when this
    // runs.
    m_navigation = new OnboardingNavigationBar(
        step, canAdvanceFromCurrentStep(), [this] { m_state.goBack(); }, [this] { advanceStep(); }, this);
    column->addWidget(m_navigation);
    // Qt does not show a child that is added to a parent already on screen, so both new widgets
    // are shown explicitly.
    m_stepSlot->show();
    m_navigation->show();
    // The keyboard starts on the page's way forward.
    QWidget *focus = m_navigation->nextButton();
    // The last step has no forward button, so nextButton() is null there and the page's own start
    // button takes the focus.
    if (auto *complete = qobject_cast<CompleteStepView *>(m_stepView))
        focus = complete->startButton();
    // A disabled button cannot take the focus. On the GTD step without a stored folder the demo
    // switch gets it instead.
    if (focus && focus->isEnabled())
        focus->setFocus();
    else if (auto *gtd = qobject_cast<GTDSetupStepView *>(m_stepView))
        gtd->demoSwitch()->setFocus();
}

void OnboardingHostView::updateCanAdvance()
{
    if (m_navigation)
        m_navigation->setCanAdvance(canAdvanceFromCurrentStep());
}

void OnboardingHostView::advanceStep()
{
    // Taken before advance(), which changes the current step.
    const OnboardingStep step = m_state.currentStep();
    if (step == OnboardingStep::Integrations)
        Logger::log(QStringLiteral("Editor preferences saved"), LogLevel::Info, LogCategory::Onboarding);
    if (step == OnboardingStep::GtdSetup) {
        // A folder that cannot be the GTD folder keeps the step, its reason
        // under the field.
        if (auto *gtd = qobject_cast<GTDSetupStepView *>(m_stepView); gtd && !gtd->checkFolder()) {
            Logger::log(QStringLiteral("GTD folder refused on the step: ") + gtd->gtdDirectory(), LogLevel::Info,
                        LogCategory::Onboarding);
            // Leaves before the "saved" log line and before the state moves, so the same page
            // stays up with what was typed.
            return;
        }
        Logger::log(QStringLiteral("GTD configuration saved"), LogLevel::Info, LogCategory::Onboarding);
    }
    m_state.advance();
    if (m_state.isComplete())
        finish();
}

void OnboardingHostView::finish()
{
    if (m_onComplete)
        m_onComplete();
}

// Picks the button in rising order of priority: the forward button, the last page's start button,
// then a focused push button. With the focus on Back, for example, Return goes back and not
// forward.
void OnboardingHostView::pressDefaultButton()
{
    QPushButton *button = m_navigation ? m_navigation->nextButton() : nullptr;
    if (auto *complete = qobject_cast<CompleteStepView *>(m_stepView))
        button = complete->startButton();
    // A focused push button takes Return itself, like a dialog's buttons.
    if (auto *focused = qobject_cast<QPushButton *>(focusWidget()); focused && focused->isVisible())
        button = focused;
    // While the forward button is disabled and no other button has the focus, Return does nothing.
    if (button && button->isEnabled() && button->isVisible())
        button->click();
}

void OnboardingHostView::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // restyle changes widgets below this one and not this one itself, so its work does not bring
    // this event back here.
    if (event->type() == QEvent::PaletteChange)
        OnboardingStyle::restyle(this);
}

#include "moc_OnboardingHostView.cpp"
