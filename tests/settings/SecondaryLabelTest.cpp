/*
 * Puts captions in both tones on the plain window and on a half-grey box, then switches themes and
 * measures the contrast of the resulting text colour against the surface beneath. The theme's own
 * colour is expected where it reaches the body text ratio; elsewhere just the ratio is required.
 */
#include "kit/Contrast.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "platform/Defaults.h"
#include "settings/SecondaryLabel.h"
#include "support/TempHome.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// A settings caption, in its secondary and its error tone, in each theme:
// it has the theme's own colour where that reads, and on a grey box (or a
// window) where it reads too faintly it is darkened or lightened until it
// reads.
TEST(SecondaryLabel, ACaptionHasItsThemesColourAndReadsOnATintedBox)
{
    TempHome home;
    Defaults::resetForTesting();
    ThemeManager themes;
    auto *content = new QWidget;
    auto *layout = new QVBoxLayout(content);
    auto *box = new QWidget(content);
    QPalette tint = box->palette();
    // The tint is not fully opaque (230 of 255), so the surface depends on the theme: over white a
    // channel becomes about 140, over black about 115.
    tint.setColor(QPalette::Window, QColor(128, 128, 128, 230));
    box->setPalette(tint);
    auto *inBox = new QVBoxLayout(box);
    struct Case
    {
        const char *name;
        bool error;
        // A pointer to the getter, not a colour, so that the expected value is read anew from each
        // theme in the loop.
        QColor (Theme::*color)() const;
    };
    const Case cases[] = {{"secondary", false, &Theme::textSecondary}, {"error", true, &Theme::statusError}};
    QList<std::pair<SecondaryLabel *, SecondaryLabel *>> labels;
    for (const Case &c : cases) {
        auto *onWindow = new SecondaryLabel(QStringLiteral("On the window"), content, c.error);
        auto *onBox = new SecondaryLabel(QStringLiteral("On the box"), box, c.error);
        layout->addWidget(onWindow);
        inBox->addWidget(onBox);
        labels.append(std::make_pair(onWindow, onBox));
    }
    layout->addWidget(box);
    ThemeAwareView view(content, &themes);
    view.show();
    for (const char *id : {"light", "tokyo-night"}) {
        SCOPED_TRACE(id);
        Theme *theme = themes.theme(QLatin1String(id));
        themes.setTheme(theme);
        QCoreApplication::processEvents();
        for (qsizetype i = 0; i < labels.size(); ++i) {
            SCOPED_TRACE(cases[i].name);
            const auto [onWindow, onBox] = labels.at(i);
            const QColor themed = (theme->*cases[i].color)();
            const QColor window = ReadableLabel::surfaceUnder(onWindow);
            const QColor ink = onWindow->palette().color(QPalette::WindowText);
            EXPECT_GE(Contrast::ratio(ink, window), Contrast::bodyText);
            if (Contrast::ratio(themed, window) >= Contrast::bodyText) {
                EXPECT_EQ(ink.rgb(), Contrast::over(themed, window).rgb());
            }
            const QColor grey = ReadableLabel::surfaceUnder(onBox);
            // This must hold for the next check to mean anything: if the theme's colour already
            // read well on the box, a label that adjusted nothing would pass.
            ASSERT_LT(Contrast::ratio(themed, grey), Contrast::bodyText); // and reads too faintly here
            EXPECT_GE(Contrast::ratio(onBox->palette().color(QPalette::WindowText), grey), Contrast::bodyText);
        }
    }
    Defaults::resetForTesting();
}
