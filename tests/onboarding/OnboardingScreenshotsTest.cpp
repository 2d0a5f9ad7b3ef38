/*
 * Walks a freshly reset onboarding flow from its first step to Complete, once per theme, and saves
 * a picture of the host page at each step. The state object drives the walk: advancing it must
 * bring the host to the next step, which is checked before each picture is taken.
 */
#include "onboarding/OnboardingState.h"
#include "onboarding/PermissionCoordinator.h"
#include "onboarding/views/OnboardingHostView.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "platform/AccessibilityTrust.h"
#include "platform/Defaults.h"
#include "support/QueuedCalls.h"
#include "support/TempHome.h"

#include <QDir>
#include <QTest>
#include <gtest/gtest.h>

namespace OnboardingScreenshotsTest {

// Pictures of every onboarding step in both themes, for people to look at
// (build/screenshots/onboarding-<step>-<theme>.png); never compared.
TEST(OnboardingScreenshots, EveryStepInBothThemes)
{
    TempHome home;
    Defaults::resetForTesting();
    AccessibilityTrust::setProbe([] { return false; });
    QDir().mkpath(home.filePath(QStringLiteral(".local/share/halvorn/calendars")));
    const QString dir = QStringLiteral(TARSEL_SCREENSHOT_DIR);
    QDir().mkpath(dir);
    ThemeManager themes;
    PermissionCoordinator coordinator;
    for (const char *id : {"tokyo-night", "light"}) {
        themes.setTheme(themes.theme(QLatin1String(id)));
        OnboardingState state;
        // Progress is kept in the defaults, and the first theme's walk ends on Complete. Without
        // this reset the second walk would load that step and fail its first check.
        state.reset();
        auto *host = new OnboardingHostView({}, state, coordinator);
        ThemeAwareView page(host, &themes);
        page.show();
        for (OnboardingStep step : OnboardingSteps::all()) {
            ASSERT_EQ(host->shownStep(), step);
            // Queued calls run before the grab, so work posted by the step change is in the
            // picture.
            QueuedCalls::deliver();
            const QString path = dir + QStringLiteral("/onboarding-") + OnboardingSteps::rawValue(step)
                                 + QLatin1Char('-') + QLatin1String(id) + QStringLiteral(".png");
            EXPECT_TRUE(page.grab().save(path)) << path.toStdString();
            if (step != OnboardingStep::Complete)
                state.advance();
        }
    }
    AccessibilityTrust::setProbe({});
    Defaults::resetForTesting();
}

} // namespace OnboardingScreenshotsTest
