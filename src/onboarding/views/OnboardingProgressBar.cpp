/*
 * Paints the step bars by hand from the current step's place in OnboardingSteps::all(), so the
 * count and order of the bars follow that list. Setting a step renews both the picture and the
 * accessible text.
 */
#include "onboarding/views/OnboardingProgressBar.h"

#include "onboarding/views/OnboardingStyle.h"
#include "kit/NamedColor.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int progressInset = 32;
constexpr int progressTop = 24;
constexpr int progressHeight = 4;
constexpr int progressGap = 4;
} // namespace

OnboardingProgressBar::OnboardingProgressBar(OnboardingStep currentStep, QWidget *parent)
    : QWidget(parent)
    , m_currentStep(currentStep)
{
    setObjectName(QStringLiteral("onboardingProgress"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Gives screen readers the position as text: the second of five steps reads "2/5".
    setAccessibleName(QStringLiteral("%1/%2").arg(filledBars()).arg(OnboardingSteps::all().size()));
}

void OnboardingProgressBar::setCurrentStep(OnboardingStep step)
{
    m_currentStep = step;
    setAccessibleName(QStringLiteral("%1/%2").arg(filledBars()).arg(OnboardingSteps::all().size()));
    update();
}

int OnboardingProgressBar::filledBars() const
{
    // A step missing from the list has index -1, which gives 0 and leaves all bars faint.
    return int(OnboardingSteps::all().indexOf(m_currentStep)) + 1;
}

QSize OnboardingProgressBar::sizeHint() const
{
    // The height is 24 + 4 = 28, and the fixed vertical policy holds the widget to it.
    return {540, progressTop + progressHeight};
}

void OnboardingProgressBar::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const int count = int(OnboardingSteps::all().size());
    // Shares out what the insets and gaps leave. At a width of 540 with five steps that is (540 -
    // 64 - 16) / 5 = 92 for each bar, and the last one ends at 508, 32 short of the edge.
    const double width = double(this->width() - 2 * progressInset - (count - 1) * progressGap) / count;
    QColor faint = OnboardingStyle::color(this, OnboardingStyle::Tone::Secondary);
    faint.setAlphaF(0.15);
    for (int i = 0; i < count; ++i) {
        const QRectF bar(progressInset + i * (width + progressGap), progressTop, width, progressHeight);
        QPainterPath path;
        path.addRoundedRect(bar, 2, 2);
        painter.fillPath(path, i < filledBars() ? NamedColor::blue() : faint);
    }
}

#include "moc_OnboardingProgressBar.cpp"
