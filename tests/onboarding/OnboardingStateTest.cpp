/*
 * Checks the onboarding state against the defaults it loads from and saves to, including odd
 * stored values, moves in both directions, completion, reset and completion observers. Each test
 * starts with cleared defaults and an empty log. Stored values are planted before a state is
 * built, because loading happens in its constructor, and a second state built later stands for a
 * new launch. Being on the Complete step and having completed onboarding are different things, and
 * the tests keep them apart.
 */
#include "onboarding/OnboardingState.h"
#include "platform/Defaults.h"
#include "base/Logger.h"
#include "support/TempHome.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

using Step = OnboardingStep;
using Steps = std::set<OnboardingStep>;

// The keys are spelled out here, so renaming a stored key in the code under test fails these tests
// instead of quietly losing saved progress.
const QString currentKey = QStringLiteral("tarsel.onboarding.currentStep");
const QString completedKey = QStringLiteral("tarsel.onboarding.completedSteps");
const QString skippedKey = QStringLiteral("tarsel.onboarding.skippedSteps");
// Consulted only when currentKey holds no usable step; set to true on completion and removed by a
// reset.
const QString legacyKey = QStringLiteral("onboardingComplete");

class OnboardingStateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Defaults::resetForTesting();
        // Cleared last, so the log checks see only what the test itself causes.
        Logger::clear();
    }
    void TearDown() override { Defaults::resetForTesting(); }

    // The onboarding entries of the structured log so far.
    QList<Logger::LogEntry> entries()
    {
        // Some tests compare the whole log, so messages of other categories have to be left out.
        QList<Logger::LogEntry> onboarding;
        for (const Logger::LogEntry &entry : Logger::entries()) {
            if (entry.category == LogCategory::Onboarding)
                onboarding << entry;
        }
        return onboarding;
    }
    QStringList logged()
    {
        QStringList messages;
        for (const Logger::LogEntry &entry : entries())
            messages << entry.message;
        return messages;
    }
    // With an empty log the index is -1, for which value() gives an empty string instead of
    // failing an assertion.
    QString lastLogged() { return logged().value(logged().size() - 1); }
    void clearLog() { Logger::clear(); }

    Defaults &defaults() { return Defaults::standard(); }
    // The step array stored under key, as a set of texts.
    QSet<QString> storedSet(const QString &key)
    {
        // A missing key gives an empty set. Order and duplicates are lost, so this suits checks of
        // which steps are stored, not of how.
        const QStringList list = defaults().value(key).toStringList();
        return QSet<QString>(list.begin(), list.end());
    }

    // As a member it is built before SetUp and destroyed after TearDown, so both resets of the
    // defaults run while the temporary home exists.
    TempHome home;
};

TEST_F(OnboardingStateTest, StepOrderAndRawValues)
{
    const QStringList raw = {"welcome", "gtdSetup", "permissions", "integrations", "complete"};
    const QList<Step> all = OnboardingSteps::all();
    ASSERT_EQ(all.size(), raw.size());
    for (int i = 0; i < all.size(); ++i) {
        EXPECT_EQ(OnboardingSteps::rawValue(all[i]), raw[i]);
        EXPECT_EQ(OnboardingSteps::fromRawValue(raw[i]), all[i]);
    }
    // Raw values match by exact case. The ends of the order have no neighbour: next and previous
    // give nothing there rather than wrapping round.
    EXPECT_FALSE(OnboardingSteps::fromRawValue(QStringLiteral("Welcome")).has_value());
    EXPECT_EQ(OnboardingSteps::next(Step::Integrations), Step::Complete);
    EXPECT_FALSE(OnboardingSteps::next(Step::Complete).has_value());
    EXPECT_EQ(OnboardingSteps::previous(Step::GtdSetup), Step::Welcome);
    EXPECT_FALSE(OnboardingSteps::previous(Step::Welcome).has_value());
}

TEST_F(OnboardingStateTest, FreshStateStartsAtWelcomeAndWritesNothing)
{
    OnboardingState state;
    EXPECT_EQ(state.currentStep(), Step::Welcome);
    EXPECT_TRUE(state.completedSteps().empty());
    EXPECT_TRUE(state.skippedSteps().empty());
    EXPECT_FALSE(state.isComplete());
    // An invalid value means the key is absent, which is stricter than finding it empty or false:
    // building a state must not write its start values back.
    for (const QString &key : {currentKey, completedKey, skippedKey, legacyKey})
        EXPECT_FALSE(defaults().value(key).isValid()) << key.toStdString();
    EXPECT_EQ(logged(), QStringList{QStringLiteral("Onboarding state loaded: step=welcome, completed=0, skipped=0")});
}

TEST_F(OnboardingStateTest, CurrentStepFallsBackToTheLegacyFlag)
{
    struct Case {
        QVariant current;
        QVariant legacy;
        Step expected;
    };
    // A stored step wins if it is a text that matches a raw value exactly; otherwise the legacy
    // flag decides, with true giving Complete and false or absent giving Welcome. So "foo" with
    // the flag set lands on Complete, "permissions" with the flag set stays on Permissions, and
    // the number 3 is not taken as a step index.
    const Case cases[] = {
        {QVariant(), QVariant(true), Step::Complete},
        {QVariant(), QVariant(false), Step::Welcome},
        {QStringLiteral("foo"), QVariant(), Step::Welcome},
        {QStringLiteral("foo"), QVariant(true), Step::Complete},
        {QStringLiteral("Permissions"), QVariant(), Step::Welcome},
        {QStringLiteral("permissions"), QVariant(true), Step::Permissions},
        {QVariant(3), QVariant(), Step::Welcome},
    };
    for (const Case &c : cases) {
        // An invalid value in a case means an absent key, so what the previous case stored has to
        // go first.
        defaults().remove(currentKey);
        defaults().remove(legacyKey);
        if (c.current.isValid())
            defaults().setValue(currentKey, c.current);
        if (c.legacy.isValid())
            defaults().setValue(legacyKey, c.legacy);
        OnboardingState state;
        EXPECT_EQ(state.currentStep(), c.expected) << c.current.toString().toStdString();
        // Holds even where the flag leads to Complete: that only selects the step, and the user
        // still has to finish it.
        EXPECT_FALSE(state.isComplete());
    }
}

TEST_F(OnboardingStateTest, StepArraysLoadOnlyWhenEveryElementIsAText)
{
    // An unknown text is dropped alone and duplicates merge, so "welcome", "nope", "welcome" loads
    // as just Welcome. One element that is not a text voids the whole array, so "welcome", 1 loads
    // as empty. A bare text does not count as an array of one.
    const std::pair<QVariant, Steps> cases[] = {
        {QStringList{"welcome", "nope", "welcome"}, Steps{Step::Welcome}},
        {QVariantList{QStringLiteral("gtdSetup"), QStringLiteral("complete")}, Steps{Step::GtdSetup, Step::Complete}},
        {QVariant(7), Steps{}},
        {QVariantList{1}, Steps{}},
        {QVariantList{QStringLiteral("welcome"), 1}, Steps{}},
        {QStringLiteral("welcome"), Steps{}},
    };
    for (const auto &[stored, expected] : cases) {
        defaults().setValue(completedKey, stored);
        defaults().setValue(skippedKey, stored);
        OnboardingState state;
        EXPECT_EQ(state.completedSteps(), expected);
        EXPECT_EQ(state.skippedSteps(), expected);
    }
}

TEST_F(OnboardingStateTest, LegacyUserFinishesOnTheCompleteStep)
{
    defaults().setValue(legacyKey, true);
    OnboardingState state;
    ASSERT_EQ(state.currentStep(), Step::Complete);
    ASSERT_FALSE(state.isComplete());

    // Marks only the Complete step; the steps this user never walked through are not filled in, so
    // the stored array holds "complete" alone.
    state.markComplete();
    EXPECT_TRUE(state.isComplete());
    EXPECT_EQ(defaults().string(currentKey), QStringLiteral("complete"));
    EXPECT_EQ(defaults().value(completedKey).toStringList(), QStringList{"complete"});
    EXPECT_TRUE(defaults().value(skippedKey).toStringList().isEmpty());
    // Together with the line above: the skipped key is written as an empty array, not left absent.
    EXPECT_TRUE(defaults().value(skippedKey).isValid());
    EXPECT_EQ(defaults().boolean(legacyKey), true);
    EXPECT_EQ(lastLogged(), QStringLiteral("Marking onboarding as complete"));
}

TEST_F(OnboardingStateTest, AdvancingThroughTheFlowCompletesOnlyAfterTheCompleteStep)
{
    OnboardingState state;
    QSignalSpy stepChanges(&state, &OnboardingState::currentStepChanged);
    const Step expected[] = {Step::GtdSetup, Step::Permissions, Step::Integrations, Step::Complete};
    for (Step step : expected) {
        state.advance();
        EXPECT_EQ(state.currentStep(), step);
        EXPECT_FALSE(state.isComplete());
        EXPECT_EQ(defaults().string(currentKey), OnboardingSteps::rawValue(step));
    }
    EXPECT_EQ(stepChanges.count(), 4);
    EXPECT_EQ(lastLogged(), QStringLiteral("Advanced to step: complete"));
    // Arriving on Complete stores the four steps left behind, but the legacy flag waits for
    // completion itself.
    EXPECT_FALSE(defaults().value(legacyKey).isValid());
    EXPECT_EQ(storedSet(completedKey), (QSet<QString>{"welcome", "gtdSetup", "permissions", "integrations"}));

    clearLog();
    // This fifth advance has no next step to go to, so it adds Complete to the completed steps and
    // finishes in place.
    state.advance();
    EXPECT_TRUE(state.isComplete());
    EXPECT_EQ(state.currentStep(), Step::Complete);
    EXPECT_EQ(logged(), (QStringList{"Advancing from step: complete", "Onboarding completed"}));
    EXPECT_EQ(defaults().boolean(legacyKey), true);
    EXPECT_TRUE(storedSet(completedKey).contains(QStringLiteral("complete")));

    // The stored state is the state a new launch sees.
    OnboardingState relaunched;
    EXPECT_EQ(relaunched.currentStep(), Step::Complete);
    EXPECT_EQ(relaunched.completedSteps(), state.completedSteps());
    EXPECT_TRUE(relaunched.isComplete());
}

TEST_F(OnboardingStateTest, GoingBackKeepsCompletedStepsAndStopsAtWelcome)
{
    OnboardingState state;
    state.advance();
    state.advance();
    ASSERT_EQ(state.currentStep(), Step::Permissions);
    state.goBack();
    EXPECT_EQ(state.currentStep(), Step::GtdSetup);
    // GtdSetup is the current step again and still counts as completed; going back undoes nothing.
    EXPECT_EQ(state.completedSteps(), (Steps{Step::Welcome, Step::GtdSetup}));
    EXPECT_EQ(defaults().string(currentKey), QStringLiteral("gtdSetup"));
    EXPECT_EQ(lastLogged(), QStringLiteral("Going back to step: gtdSetup"));
}

TEST_F(OnboardingStateTest, GoingBackFromWelcomeChangesAndWritesNothing)
{
    OnboardingState state;
    QSignalSpy stepChanges(&state, &OnboardingState::currentStepChanged);
    // There is no earlier step, so the call is refused with a warning in the log, without a signal
    // or a write.
    state.goBack();
    EXPECT_EQ(state.currentStep(), Step::Welcome);
    EXPECT_EQ(stepChanges.count(), 0);
    EXPECT_FALSE(defaults().value(currentKey).isValid());
    EXPECT_EQ(lastLogged(), QStringLiteral("Cannot go back from first step"));
    EXPECT_EQ(entries().last().level, LogLevel::Warning);
}

TEST_F(OnboardingStateTest, ResetAfterCompletionStartsOverAndRemovesTheLegacyFlag)
{
    // Planted before the state is built, so that the reset has a skipped step to clear.
    defaults().setValue(skippedKey, QStringList{"permissions"});
    OnboardingState state;
    state.markComplete();
    ASSERT_EQ(defaults().boolean(legacyKey), true);

    state.reset();
    EXPECT_EQ(state.currentStep(), Step::Welcome);
    EXPECT_FALSE(state.isComplete());
    EXPECT_TRUE(state.skippedSteps().empty());
    EXPECT_FALSE(defaults().value(legacyKey).isValid());
    // The reset writes its start values, "welcome" and two empty arrays, while the legacy flag is
    // removed altogether.
    EXPECT_EQ(defaults().string(currentKey), QStringLiteral("welcome"));
    EXPECT_TRUE(defaults().value(completedKey).toStringList().isEmpty());
    EXPECT_TRUE(defaults().value(skippedKey).toStringList().isEmpty());

    Defaults::resetForTesting();
    OnboardingState relaunched;
    EXPECT_EQ(relaunched.currentStep(), Step::Welcome);
    EXPECT_FALSE(relaunched.isComplete());
}

TEST_F(OnboardingStateTest, SkippedStepsAreOnlyCarriedThrough)
{
    defaults().setValue(skippedKey, QStringList{"permissions", "integrations"});
    OnboardingState state;
    // Each of these calls changes the progress; the loaded skipped set must come through all
    // three, in memory and in the defaults.
    state.advance();
    state.goBack();
    state.markComplete();
    EXPECT_EQ(state.skippedSteps(), (Steps{Step::Permissions, Step::Integrations}));
    EXPECT_EQ(storedSet(skippedKey), (QSet<QString>{"permissions", "integrations"}));
}

TEST_F(OnboardingStateTest, CompletionIsAnnouncedOnlyWithCompleteAndAtOnceToLateObservers)
{
    OnboardingState state;
    QObject early;
    int earlyCalls = 0;
    state.observeCompletion(&early, [&] { ++earlyCalls; });
    EXPECT_EQ(earlyCalls, 0);
    // Four advances reach Complete and going back returns to Integrations. Neither finishes the
    // flow, so the observer must stay silent.
    for (int i = 0; i < 4; ++i)
        state.advance();
    state.goBack();
    EXPECT_EQ(earlyCalls, 0);

    // Completes directly from Integrations, without passing through the Complete step again.
    state.markComplete();
    EXPECT_EQ(earlyCalls, 1);

    QObject late;
    int lateCalls = 0;
    // Onboarding is already complete, so the callback runs before observeCompletion returns.
    state.observeCompletion(&late, [&] { ++lateCalls; });
    EXPECT_EQ(lateCalls, 1);

    // Leaving the Complete step puts it in once, and completion is told once.
    state.reset();
    // Four advances reach Complete and the fifth finishes. Both observers go from one call to two,
    // which shows that they stay registered across a reset and are called for each completion.
    for (int i = 0; i < 5; ++i)
        state.advance();
    EXPECT_TRUE(state.isComplete());
    EXPECT_EQ(earlyCalls, 2);
    EXPECT_EQ(lateCalls, 2);
}

} // namespace
