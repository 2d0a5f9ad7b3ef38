#include "base/DateText.h"
#include "data/KanbanTask.h"
#include "kit/KanbanCardDelegate.h"
#include "kit/KanbanCardModel.h"
#include "kit/KanbanTitleLines.h"
#include "kit/NamedColor.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "kit/Contrast.h"
#include "support/TextInkRecorder.h"

#include <QImage>
#include <QPainter>
#include <QStyleOptionViewItem>

#include <gtest/gtest.h>

namespace {

// One card drawn alone on a transparent image of a fixed size.
QImage card(const KanbanTask &task)
{
    KanbanCardModel model;
    model.setCards({task});
    KanbanCardDelegate delegate({});
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 260, 80);
    QImage image(option.rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    delegate.paint(&painter, option, model.index(0));
    return image;
}

// How many pixels of the area have the colour (within a small tolerance).
int pixelsOf(const QImage &image, const QRect &area, const QColor &colour)
{
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (pixel.alpha() > 200 && qAbs(pixel.red() - colour.red()) < 4
                && qAbs(pixel.green() - colour.green()) < 4 && qAbs(pixel.blue() - colour.blue()) < 4)
                ++count;
        }
    return count;
}

KanbanTask task(const QString &state, bool overdue)
{
    KanbanTask t;
    t.id = t.taskId = QStringLiteral("t1");
    t.title = QStringLiteral("Send the signed lease");
    t.state = state;
    if (overdue)
        t.deadline = QDateTime::currentDateTime().addDays(-3);
    return t;
}

} // namespace

TEST(KanbanCardTest, ADoneCardIsDrawnDone)
{
    const QRect circle = KanbanCardDelegate::completionRect(QRect(0, 0, 260, 80 - KanbanCardDelegate::spacing));
    const QRect title(circle.right() + 8, circle.top(), 200, circle.height() + 4);
    const Theme &theme = ThemeAwareView::themeFor(nullptr);

    const QImage open = card(task("NEXT", false));
    const QImage done = card(task("DONE", false));
    // The green check instead of the grey circle.
    EXPECT_GT(pixelsOf(done, circle, NamedColor::green()), 20);
    EXPECT_EQ(pixelsOf(open, circle, NamedColor::green()), 0);
    // The title in the secondary colour, with a line through it.
    EXPECT_GT(pixelsOf(open, title, theme.text()), 0);
    EXPECT_EQ(pixelsOf(done, title, theme.text()), 0);
    EXPECT_GT(pixelsOf(done, title, theme.textSecondary()), 0);
    // The longest unbroken row of ink in the title: letters are short, a
    // strike line runs across the words.
    const auto longestRun = [&](const QImage &image) {
        int longest = 0;
        for (int y = title.top(); y <= title.bottom(); ++y) {
            int run = 0;
            for (int x = title.left(); x <= title.right(); ++x) {
                run = image.pixelColor(x, y) != QColor(theme.backgroundSecondary()) ? run + 1 : 0;
                longest = std::max(longest, run);
            }
        }
        return longest;
    };
    EXPECT_LT(longestRun(open), 40);
    EXPECT_GT(longestRun(done), 80);

    // No due-date warning on a finished task; an open one keeps it.
    for (const char *state : {"DONE", "CANCELLED"})
        EXPECT_EQ(card(task(state, true)), card(task(state, false))) << state;
    EXPECT_NE(card(task("NEXT", true)), open);
}

// Every text a card draws (title, area, dates, the person waited for)
// reads on the card at 4.5:1 in both themes: the named orange and blue are
// made readable on a light card.
TEST(KanbanCardTest, EveryTextOfACardReadsOnItInBothThemes)
{
    KanbanTask t = task("NEXT", false);
    t.area = QStringLiteral("Household");
    t.scheduled = QDateTime::currentDateTime().addDays(20);
    t.deadline = QDateTime::currentDateTime().addDays(30);
    t.waitingFor = QStringLiteral("Anna");
    KanbanTask inProject = task("WAITING", true);
    inProject.project = QStringLiteral("Move house");
    for (const char *id : {"light", "tokyo-night"}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(ThemeManager::shared().setThemeById(QLatin1String(id)));
        const Theme &theme = ThemeAwareView::themeFor(nullptr);
        for (const KanbanTask &shown : {t, inProject}) {
            KanbanCardModel model;
            model.setCards({shown});
            KanbanCardDelegate delegate({});
            QStyleOptionViewItem option;
            option.rect = QRect(0, 0, 260, 100);
            TextInkRecorder recorder;
            QPainter painter(&recorder);
            delegate.paint(&painter, option, model.index(0));
            painter.end();
            ASSERT_GE(recorder.texts().size(), 3);
            // Dates in the pages' one short form.
            QStringList texts;
            for (const TextInkRecorder::Text &text : recorder.texts())
                texts.append(text.text);
            if (shown.scheduled) {
                EXPECT_TRUE(texts.contains(DateText::shortDate(shown.scheduled->date()))) << texts.join(u'|').toStdString();
            }
            for (const TextInkRecorder::Text &text : recorder.texts())
                EXPECT_GE(Contrast::ratio(text.ink, theme.backgroundSecondary()), Contrast::bodyText)
                    << text.text.toStdString() << " in " << text.ink.name().toStdString();
        }
    }
    ThemeManager::shared().setThemeById(QString::fromLatin1(ThemeManager::defaultThemeId));
}

// The title lines a card keeps are laid out again when what they hang on
// changes: the title, the width, the font (the text size). Each change is
// checked to break the title differently, and the kept lines must be those a
// fresh layout gives.
TEST(KanbanCardTest, KeptTitleLinesFollowTitleWidthAndFont)
{
    const QString title = QStringLiteral("Send the signed lease to the landlord before the end of the month");
    QFont small = KanbanCardDelegate::titleFont();
    small.setPixelSize(14);
    QFont large = small;
    large.setPixelSize(22);
    struct Step {
        const char *what;
        QString title;
        QFont font;
        int width;
    };
    const QList<Step> steps{
        {"first", title, small, 600},
        {"narrower", title, small, 150},
        {"other title", QStringLiteral("Call the bank soon"), small, 150},
        {"larger text", QStringLiteral("Call the bank soon"), large, 150},
        {"first again", title, small, 600},
    };
    KanbanTitleLines kept;
    QStringList before;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        const QStringList fresh = KanbanTitleLines::layOut(step.title, step.font, step.width);
        EXPECT_NE(fresh, before);
        EXPECT_EQ(kept.lines(step.title, step.font, step.width), fresh);
        before = fresh;
    }
    EXPECT_EQ(kept.size(), 4);
}

// A card painted with a new title, or in a narrower list, shows the new
// title's lines, not the ones the delegate kept from before.
TEST(KanbanCardTest, APaintedCardShowsItsTitleAsItIsNow)
{
    KanbanCardDelegate delegate({});
    KanbanCardModel model;
    const auto paintedTexts = [&](const QString &title, int width) {
        KanbanTask t = task("NEXT", false);
        t.title = title;
        model.setCards({t});
        QStyleOptionViewItem option;
        option.rect = QRect(0, 0, width, 100);
        TextInkRecorder recorder;
        QPainter painter(&recorder);
        delegate.paint(&painter, option, model.index(0));
        painter.end();
        QStringList texts;
        for (const TextInkRecorder::Text &text : recorder.texts())
            texts.append(text.text);
        return texts.join(u'|');
    };
    const QString lease = QStringLiteral("Send the signed lease to the landlord");
    const QString first = paintedTexts(lease, 400);
    EXPECT_TRUE(first.contains(lease)) << first.toStdString();
    const QString renamed = paintedTexts(QStringLiteral("Call the bank"), 400);
    EXPECT_TRUE(renamed.contains(QStringLiteral("Call the bank"))) << renamed.toStdString();
    EXPECT_FALSE(renamed.contains(lease)) << renamed.toStdString();
    const QString narrow = paintedTexts(lease, 160);
    EXPECT_FALSE(narrow.contains(lease)) << narrow.toStdString();
    EXPECT_TRUE(narrow.startsWith(QStringLiteral("Send the"))) << narrow.toStdString();
}

// A card's fill and shadow, kept by the delegate, follow a change of theme,
// of the card's size and of selection: each painting equals that of a fresh
// delegate.
TEST(KanbanCardTest, AKeptCardFillFollowsThemeSizeAndSelection)
{
    const KanbanTask shown = task("NEXT", false);
    KanbanCardModel model;
    model.setCards({shown});
    QString selected;
    KanbanCardDelegate kept([&selected] { return selected; });
    const auto paint = [&](KanbanCardDelegate &delegate, QSize size) {
        QStyleOptionViewItem option;
        option.rect = QRect(QPoint(0, 0), size);
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        delegate.paint(&painter, option, model.index(0));
        return image;
    };
    struct Step {
        const char *what;
        const char *theme;
        QSize size;
        bool selected;
    };
    const QList<Step> steps{
        {"light", "light", {260, 80}, false},
        {"dark", "tokyo-night", {260, 80}, false},
        {"taller", "tokyo-night", {260, 110}, false},
        {"selected", "tokyo-night", {260, 110}, true},
        {"light again", "light", {260, 110}, true},
    };
    QImage before;
    for (const Step &step : steps) {
        SCOPED_TRACE(step.what);
        ASSERT_TRUE(ThemeManager::shared().setThemeById(QLatin1String(step.theme)));
        selected = step.selected ? shown.taskId : QString();
        KanbanCardDelegate fresh([&selected] { return selected; });
        const QImage expected = paint(fresh, step.size);
        EXPECT_NE(expected, before);
        EXPECT_EQ(paint(kept, step.size), expected);
        before = expected;
    }
    ThemeManager::shared().setThemeById(QString::fromLatin1(ThemeManager::defaultThemeId));
}
