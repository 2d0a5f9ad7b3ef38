/*
 * Keeps the user's place in the onboarding flow in memory, announces changes by signals and
 * mirrors them to Defaults. The public operations go through private setters, which assign and
 * then emit, and they save last, so a directly connected slot sees the new member while the stored
 * values are still the old ones. Completion rests on the completed set and not on the current
 * step: arriving at Complete is not enough, it takes advance() from there or markComplete().
 */
#include "onboarding/OnboardingState.h"

#include "platform/Defaults.h"
#include "base/Logger.h"

#include <QStringList>

#include <source_location>

namespace {

QStringList rawStepValues(const std::set<OnboardingStep> &steps)
{
    QStringList values;
    // A std::set iterates in enum order, so the stored list is in flow order whatever order the
    // steps were finished in.
    for (OnboardingStep step : steps)
        values << OnboardingSteps::rawValue(step);
    return values;
}

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

void log(const QString &message, LogLevel level = LogLevel::Info,
         const std::source_location &where = std::source_location::current())
{
    Logger::log(message, level, LogCategory::Onboarding, where);
}

} // namespace

OnboardingState &OnboardingState::shared()
{
    // Created on first use and never deleted, so it stays valid while static objects are destroyed
    // at exit.
    static OnboardingState *state = new OnboardingState;
    return *state;
}

OnboardingState::OnboardingState(QObject *parent)
    : QObject(parent)
{
    load();
}

OnboardingStep OnboardingState::currentStep() const
{
    return m_currentStep;
}

const std::set<OnboardingStep> &OnboardingState::completedSteps() const
{
    return m_completedSteps;
}

const std::set<OnboardingStep> &OnboardingState::skippedSteps() const
{
    return m_skippedSteps;
}

bool OnboardingState::isComplete() const
{
    return m_completedSteps.count(OnboardingStep::Complete) > 0;
}

std::set<OnboardingStep> OnboardingState::loadSteps(const QString &stepsKey)
{
    // Only an array made entirely of texts counts; texts naming no step drop out.
    const QVariant stored = Defaults::standard().value(stepsKey);
    QStringList texts;
    if (stored.typeId() == QMetaType::QStringList) {
        texts = stored.toStringList();
    } else if (stored.typeId() == QMetaType::QVariantList) {
        for (const QVariant &element : stored.toList()) {
            // One element of another type discards the whole list: ["welcome", 3] gives no steps,
            // while ["welcome", "other"] gives just Welcome.
            if (element.typeId() != QMetaType::QString)
                return {};
            texts << element.toString();
        }
    } else {
        return {};
    }
    std::set<OnboardingStep> steps;
    for (const QString &text : texts) {
        if (std::optional<OnboardingStep> step = OnboardingSteps::fromRawValue(text))
            steps.insert(*step);
    }
    return steps;
}

void OnboardingState::load()
{
    const Defaults &defaults = Defaults::standard();
    std::optional<OnboardingStep> step;
    if (std::optional<QString> stored = defaults.string(key(currentStepKey)))
        step = OnboardingSteps::fromRawValue(*stored);
    // Reached when nothing is stored or the stored text names no step. The old completion flag
    // then selects the last step; without it the flow starts at Welcome.
    if (!step) {
        const bool legacyComplete = defaults.boolean(key(legacyCompleteKey)).value_or(false);
        step = legacyComplete ? OnboardingStep::Complete : OnboardingStep::Welcome;
    }
    m_currentStep = *step;
    m_completedSteps = loadSteps(key(completedStepsKey));
    m_skippedSteps = loadSteps(key(skippedStepsKey));
    log(QStringLiteral("Onboarding state loaded: step=%1, completed=%2, skipped=%3")
                            .arg(OnboardingSteps::rawValue(m_currentStep))
                            .arg(m_completedSteps.size())
                            .arg(m_skippedSteps.size()));
}

void OnboardingState::save()
{
    Defaults &defaults = Defaults::standard();
    defaults.setValue(key(currentStepKey), OnboardingSteps::rawValue(m_currentStep));
    defaults.setValue(key(completedStepsKey), rawStepValues(m_completedSteps));
    defaults.setValue(key(skippedStepsKey), rawStepValues(m_skippedSteps));
    if (isComplete())
        defaults.setValue(key(legacyCompleteKey), true);
}

void OnboardingState::setCurrentStep(OnboardingStep step)
{
    m_currentStep = step;
    Q_EMIT currentStepChanged(step);
}

void OnboardingState::setCompletedSteps(std::set<OnboardingStep> steps)
{
    m_completedSteps = std::move(steps);
    Q_EMIT completedStepsChanged();
    // Tested on every assignment, even of an equal set: once Complete is in the set, going back
    // and advancing again emits completed() each time.
    if (isComplete())
        Q_EMIT completed();
}

void OnboardingState::setSkippedSteps(std::set<OnboardingStep> steps)
{
    m_skippedSteps = std::move(steps);
    Q_EMIT skippedStepsChanged();
}

void OnboardingState::advance()
{
    const OnboardingStep leaving = m_currentStep;
    log(QStringLiteral("Advancing from step: ") + OnboardingSteps::rawValue(leaving));
    std::set<OnboardingStep> completedNow = m_completedSteps;
    completedNow.insert(leaving);
    // From Welcome this marks Welcome as done and moves to GtdSetup. The set is assigned before
    // the step, so a directly connected slot on completedStepsChanged() still reads the step being
    // left.
    if (std::optional<OnboardingStep> following = OnboardingSteps::next(leaving)) {
        setCompletedSteps(completedNow);
        setCurrentStep(*following);
        log(QStringLiteral("Advanced to step: ") + OnboardingSteps::rawValue(*following));
    } else {
        // Leaving Complete: the step and the completion go in as one new value,
        // so completion is announced once.
        completedNow.insert(OnboardingStep::Complete);
        setCompletedSteps(completedNow);
        setCurrentStep(OnboardingStep::Complete);
        log(QStringLiteral("Onboarding completed"));
    }
    save();
}

void OnboardingState::goBack()
{
    const std::optional<OnboardingStep> before = OnboardingSteps::previous(m_currentStep);
    if (!before) {
        log(QStringLiteral("Cannot go back from first step"), LogLevel::Warning);
        return;
    }
    log(QStringLiteral("Going back to step: ") + OnboardingSteps::rawValue(*before));
    setCurrentStep(*before);
    save();
}

void OnboardingState::reset()
{
    log(QStringLiteral("Resetting onboarding state"));
    setCurrentStep(OnboardingStep::Welcome);
    setCompletedSteps({});
    setSkippedSteps({});
    // save() writes this flag only when onboarding is complete and does not clear it, so without
    // the removal an old true would outlive the reset. The completed set must be empty by now, or
    // save() would write the flag again.
    Defaults::standard().remove(key(legacyCompleteKey));
    save();
}

void OnboardingState::markComplete()
{
    log(QStringLiteral("Marking onboarding as complete"));
    setCurrentStep(OnboardingStep::Complete);
    // Only Complete is added: steps the user did not finish stay absent from the set.
    std::set<OnboardingStep> completedNow = m_completedSteps;
    completedNow.insert(OnboardingStep::Complete);
    setCompletedSteps(completedNow);
    save();
}

QMetaObject::Connection OnboardingState::observeCompletion(QObject *context, std::function<void()> fn)
{
    // This must come before the connection, because the capture below moves fn away.
    if (isComplete())
        fn();
    return connect(this, &OnboardingState::completed, context, [fn = std::move(fn)] { fn(); });
}

#include "moc_OnboardingState.cpp"
