/*
 * Builds the row for one fixed step: the constructor decides which buttons exist, and later only
 * the forward button's enabled state changes. The host replaces the whole row when the step
 * changes. Clicks go out through the two callbacks, so the row knows nothing of the onboarding
 * state.
 */
#include "onboarding/views/OnboardingNavigationBar.h"

#include "onboarding/views/OnboardingStyle.h"
#include "base/L.h"

#include <QHBoxLayout>
#include <QPushButton>

OnboardingNavigationBar::OnboardingNavigationBar(OnboardingStep currentStep, bool canAdvance,
                                                 std::function<void()> onBack, std::function<void()> onNext,
                                                 QWidget *parent)
    : QWidget(parent)
    , m_step(currentStep)
{
    setObjectName(QStringLiteral("onboardingNavigation"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(32, 32, 32, 32);
    // On the first and last steps m_back stays null and the onBack callback is dropped.
    if (showsBack(currentStep)) {
        m_back = new QPushButton(L::Common::back(), this);
        m_back->setObjectName(QStringLiteral("onboardingBack"));
        m_back->setAccessibleName(L::Common::back());
        m_back->setFlat(true);
        m_back->setAutoDefault(false);
        m_back->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
        m_back->setToolTip(L::Common::back() + QStringLiteral(" (Alt+Left)"));
        QPalette palette = m_back->palette();
        palette.setColor(QPalette::ButtonText, OnboardingStyle::color(parent, OnboardingStyle::Tone::Secondary));
        m_back->setPalette(palette);
        // The callback moves into the connection and lives as long as it does. An empty one makes
        // the click do nothing.
        connect(m_back, &QPushButton::clicked, this, [onBack = std::move(onBack)] {
            if (onBack)
                onBack();
        });
        row->addWidget(m_back);
    }
    // The stretch pushes the forward button to the right edge, also when there is no Back on the
    // left.
    row->addStretch(1);
    if (currentStep != OnboardingStep::Complete) {
        m_next = new QPushButton(nextButtonTitle(currentStep), this);
        m_next->setObjectName(QStringLiteral("onboardingNext"));
        m_next->setAccessibleName(nextButtonTitle(currentStep));
        OnboardingStyle::makeProminent(m_next);
        connect(m_next, &QPushButton::clicked, this, [onNext = std::move(onNext)] {
            if (onNext)
                onNext();
        });
        row->addWidget(m_next);
    }
    // Comes last because it needs m_next; before the button exists the call would have no effect.
    setCanAdvance(canAdvance);
}

bool OnboardingNavigationBar::showsBack(OnboardingStep step)
{
    return step == OnboardingStep::GtdSetup || step == OnboardingStep::Permissions
           || step == OnboardingStep::Integrations;
}

QString OnboardingNavigationBar::nextButtonTitle(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::Welcome: return L::Onboarding::getStarted();
    case OnboardingStep::Permissions:
    case OnboardingStep::Integrations: return L::Onboarding::skip();
    // Both end in the "Continue" title below, though the last step never gets a button to carry
    // it.
    case OnboardingStep::GtdSetup:
    case OnboardingStep::Complete: break;
    }
    return L::Onboarding::continue_();
}

void OnboardingNavigationBar::setCanAdvance(bool canAdvance)
{
    if (!m_next)
        return;
    // The optional steps can always be skipped.
    const bool gated = m_step == OnboardingStep::Welcome || m_step == OnboardingStep::GtdSetup;
    // The caller's answer counts on the gated steps alone. With canAdvance false, the GTD step's
    // button is disabled while the Permissions step's "Skip" stays enabled.
    m_next->setEnabled(canAdvance || !gated);
}

#include "moc_OnboardingNavigationBar.cpp"
