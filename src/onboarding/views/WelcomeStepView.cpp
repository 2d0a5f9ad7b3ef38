/*
 * Lays out the static welcome page in its constructor: a symbol, a title and a description,
 * stacked in one column. It keeps no state and no pointers to these widgets, which are created
 * with the page as parent.
 */
#include "onboarding/views/WelcomeStepView.h"

#include "onboarding/views/OnboardingStyle.h"
#include "kit/NamedColor.h"
#include "base/L.h"

#include <QLabel>
#include <QVBoxLayout>

WelcomeStepView::WelcomeStepView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("WelcomeStepView"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(20);
    column->addWidget(OnboardingStyle::symbol(QStringLiteral("checkmark.circle.fill"), NamedColor::green(), 64, this));
    auto *title = OnboardingStyle::label(L::Onboarding::welcome(), OnboardingStyle::font(24, QFont::Bold),
                                         OnboardingStyle::Tone::Primary, this);
    // The permissions page gives its title this same object name, so a style rule or lookup by
    // that name applies to both.
    title->setObjectName(QStringLiteral("stepTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *description = OnboardingStyle::label(L::Onboarding::letsSetup(), OnboardingStyle::font(14),
                                               OnboardingStyle::Tone::Secondary, this);
    description->setAlignment(Qt::AlignCenter);
    description->setContentsMargins(16, 0, 16, 0);
    column->addWidget(description);
}

#include "moc_WelcomeStepView.cpp"
