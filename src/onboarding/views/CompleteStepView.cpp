/*
 * Builds the closing page as one column of symbol, title, text and a prominent button, and wires
 * the button to end onboarding. A click goes first to the shared OnboardingState and then to the
 * host's function, so the host already finds onboarding marked complete when it takes over.
 */
#include "onboarding/views/CompleteStepView.h"

#include "onboarding/OnboardingState.h"
#include "onboarding/views/OnboardingStyle.h"
#include "kit/NamedColor.h"
#include "base/L.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CompleteStepView::CompleteStepView(OnboardingState &state, std::function<void()> onStart, QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("CompleteStepView"));
    auto *column = new QVBoxLayout(this);
    column->setSpacing(20);
    column->addWidget(OnboardingStyle::symbol(QStringLiteral("party.popper.fill"), NamedColor::yellow(), 64, this));
    auto *title = OnboardingStyle::label(L::Onboarding::allSet(), OnboardingStyle::font(24, QFont::Bold),
                                         OnboardingStyle::Tone::Primary, this);
    title->setObjectName(QStringLiteral("stepTitle"));
    title->setAlignment(Qt::AlignCenter);
    column->addWidget(title);
    auto *text = OnboardingStyle::label(L::Onboarding::readyToHelp(), OnboardingStyle::font(14),
                                        OnboardingStyle::Tone::Secondary, this);
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    m_start = new QPushButton(L::Onboarding::startUsing(), this);
    m_start->setObjectName(QStringLiteral("startUsingTarsel"));
    m_start->setAccessibleName(L::Onboarding::startUsing());
    OnboardingStyle::makeProminent(m_start);
    column->addWidget(m_start, 0, Qt::AlignHCenter);
    // The state is held by reference and must live as long as the page can be clicked. The
    // function is moved into the connection, which ends with the page; an empty one is skipped.
    connect(m_start, &QPushButton::clicked, this, [&state, onStart = std::move(onStart)] {
        state.markComplete();
        if (onStart)
            onStart();
    });
}

#include "moc_CompleteStepView.cpp"
