#include "GalleryFixture.h"
#include "PaintedContrast.h"
#include "ScreenSettle.h"

#include "base/L.h"
#include "clarify/UniversalTaskEditSheet.h"
#include "data/ClientTimeLimitScope.h"
#include "kit/ThemeManager.h"
#include "support/DaemonStall.h"

#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// The task editor in the state the sheets' sweep does not open it in: a
// save halvornd left unanswered, with the red line saying so under the form,
// on a task with no effort (the Effort button reading "None"). Built into
// the offscreen readable-text binary and into one run on the Xvfb display
// (the xcb platform, as the user's windows are drawn): each names its own
// suite (READABLE_EDITOR_SUITE).

#ifndef READABLE_EDITOR_SUITE
#define READABLE_EDITOR_SUITE ReadableEditorStates
#endif

using namespace GalleryFixture;
using namespace std::chrono_literals;

namespace {

class READABLE_EDITOR_SUITE : public ScreenGallery
{
};

} // namespace

// In English and in Danish, both themes: the error line and the Effort
// button's "None" are among the texts measured, and every text reads (in the
// light theme by the ink its glyphs show as drawn).
TEST_F(READABLE_EDITOR_SUITE, TheEditorsErrorLineAndItsEffortNoneReadInBothThemes)
{
    for (const char *language : {"en", "da"}) {
        SCOPED_TRACE(language);
        ASSERT_NO_FATAL_FAILURE(useLanguage(language));
        MainView *view = openMainAtDefaultSize();
        ASSERT_NE(view, nullptr);
        QPointer<UniversalTaskEditSheet> sheet =
            UniversalTaskEditSheet::openFor(QStringLiteral("task-copy"), delegate->mainWindow());
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !sheet || !sheet->isLoading(); }, 60000));
        ASSERT_TRUE(sheet);
        ASSERT_TRUE(sheet->task().has_value());
        auto *effort = sheet->findChild<QToolButton *>(QStringLiteral("editorEffort"));
        ASSERT_NE(effort, nullptr);
        ASSERT_EQ(effort->text(), L::Common::none());

        {
            // halvornd stopped under a short limit: Save goes unanswered.
            const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn};
            DaemonStall stall(*halvornd());
            ASSERT_NO_FATAL_FAILURE(stall.stop());
            limit.set(1500ms);
            QSignalSpy finished(sheet.data(), &UniversalTaskEditSheet::saveFinished);
            sheet->saveTask();
            const bool ended = QTest::qWaitFor([&] { return !finished.isEmpty(); }, 120000);
            limit.restore();
            stall.resume();
            ASSERT_TRUE(ended);
        }
        ASSERT_TRUE(sheet);
        const QString error = sheet->errorText();
        ASSERT_FALSE(error.isEmpty());
        letLoad(sheet);

        for (const char *theme : kThemes) {
            SCOPED_TRACE(theme);
            ThemeManager::shared().setTheme(ThemeManager::shared().theme(QLatin1String(theme)));
            QCoreApplication::processEvents();
            const bool light = QLatin1String(theme) == QLatin1String("light");
            QStringList seen;
            QHash<QString, double> ratios;
            const QStringList faint =
                PaintedContrast::faintTexts(sheet, PaintedContrast::Scope::everything, nullptr, &seen,
                                            light ? PaintedContrast::Ink::rendered : PaintedContrast::Ink::pen,
                                            &ratios);
            EXPECT_TRUE(faint.isEmpty()) << faint.join(QStringLiteral("\n")).toStdString();
            // The error line wraps: each of its lines is a text drawn.
            QStringList errorLines;
            for (const QString &text : seen) {
                if (error.contains(text.trimmed()) && text.trimmed().size() > 8)
                    errorLines.append(text);
            }
            EXPECT_FALSE(errorLines.isEmpty()) << seen.join(QStringLiteral(" | ")).toStdString();
            EXPECT_TRUE(seen.contains(L::Common::none())) << seen.join(QStringLiteral(" | ")).toStdString();
            // On a real display these two were seen drawn lighter than the
            // picture here shows them: "None" at 4.46:1 where this picture
            // gives 5.11:1 (its glyphs' stems fall between pixels there).
            // They keep that much to spare.
            if (light) {
                constexpr double displayLoss = 4.46 / 5.11;
                for (const QString &text : errorLines + QStringList{L::Common::none()}) {
                    EXPECT_GE(ratios.value(text) * displayLoss, Contrast::bodyText)
                        << "'" << text.toStdString() << "' at " << ratios.value(text) << ":1 here";
                }
            }
            take(sheet, QStringLiteral("editor-error-") + QLatin1String(language) + u'-' + QLatin1String(theme));
        }
        sheet->close();
        QCoreApplication::processEvents();
    }
}
