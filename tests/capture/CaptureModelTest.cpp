/*
 * Checks the rules that turn JSON replies and typed text into the values the capture forms work
 * with, and the lookups from state keywords to symbols. Most tests are tables of inputs and
 * expected results, with the input streamed into the failure message to identify the row. Nothing
 * here talks to a daemon. The one test with lasting effect switches the shared theme, paints chips
 * into a recorder to measure their contrast, and sets the default theme again at its end.
 */
#include "capture/CaptureChoices.h"
#include "capture/GTDQuickCapture.h"
#include "capture/GTDStateChip.h"
#include "capture/CaptureTagsSection.h"
#include "capture/CaptureText.h"
#include "capture/GTDAreaRef.h"
#include "capture/GTDItemData.h"
#include "capture/GTDProjectRef.h"
#include "capture/UniversalCaptureSheet.h"
#include "kit/Contrast.h"
#include "kit/NamedColor.h"
#include "kit/Theme.h"
#include "kit/ThemeManager.h"
#include "support/TextInkRecorder.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {

// Malformed text gives a null document, whose object() is empty. A typo in a test's JSON therefore
// behaves like a row without fields and raises no error.
QJsonObject object(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

TEST(GTDAreaRef, FieldsOfAnyOtherTypeCountAsMissing)
{
    // An empty object shows all the fallbacks at once. 999 places an area without an order behind
    // those with smaller numbers.
    const GTDAreaRef empty = GTDAreaRef::fromJson({});
    EXPECT_EQ(empty.id, "");
    EXPECT_EQ(empty.name, "");
    EXPECT_EQ(empty.icon, QStringLiteral("\U0001F4C1"));
    EXPECT_EQ(empty.sortOrder, 999);
    EXPECT_EQ(empty.color, GTDAreaRef::accentColor());

    // The order is the text "3" and not a number, so it is not converted and falls back to 999,
    // and the colour 7 falls back to the accent. The icon is an empty text, which is the right
    // type and is therefore kept, not replaced by the folder.
    const GTDAreaRef typed = GTDAreaRef::fromJson(object(R"({"id":"work","name":"Work","icon":"","sort_order":"3","color":7})"));
    EXPECT_EQ(typed.sortOrder, 999);
    EXPECT_EQ(typed.color, GTDAreaRef::accentColor());
    EXPECT_EQ(typed.label(), " Work"); // an empty icon still leaves its blank
}

TEST(GTDAreaRef, ColourTextsReadAsHexadecimalRgb)
{
    struct Case
    {
        const char *text;
        QColor expected;
    };
    // The text is read as one hexadecimal number, so "#abc" is not the CSS short form: 0xabc is
    // 0x000abc, giving 0, 10 and 188. "zz" reads as 0 and gives black, while an empty text gives
    // the accent colour.
    const Case cases[] = {
        {"#FF8800", QColor(255, 136, 0)},
        {"ff8800", QColor(255, 136, 0)},
        {" #00FF00 ", QColor(0, 255, 0)},
        {"zz", QColor(0, 0, 0)},
        {"#abc", QColor(0, 10, 188)},
        {"", GTDAreaRef::accentColor()},
        {"1FF8800", QColor(255, 136, 0)}, // bits above blue, green and red ignored
    };
    for (const Case &c : cases)
        EXPECT_EQ(GTDAreaRef::colorFromText(QString::fromLatin1(c.text)), c.expected) << c.text;
}

TEST(GTDAreaRef, SortKeepsTheLoadedOrderOfEqualKeys)
{
    // Keys are 2, 1, 2 and, for the missing one, 999. So b comes first, a stays ahead of c because
    // it was loaded first, and d goes last.
    const QJsonArray rows = QJsonDocument::fromJson(
        R"([{"id":"a","sort_order":2},{"id":"b","sort_order":1},{"id":"c","sort_order":2},{"id":"d"}])").array();
    QList<GTDAreaRef> areas;
    for (const QJsonValue &row : rows)
        areas.append(GTDAreaRef::fromJson(row.toObject()));
    QStringList order;
    for (const GTDAreaRef &area : GTDAreaRef::sorted(areas))
        order << area.id;
    EXPECT_EQ(order, QStringList({"b", "a", "c", "d"}));
}

TEST(GTDProjectRef, TitlesLoseProgressCookiesAndAreasFallBack)
{
    struct Case
    {
        const char *row;
        const char *title;
        const char *area;
    };
    // A cookie is cut wherever it stands along with a blank beside it, so "A [1/2] B [3/4]"
    // becomes "A B", but a percentage such as "[40%]" is left alone. An empty area_id still counts
    // as given and hides area. Only a missing one or one of another type lets area step in.
    const Case cases[] = {
        {R"({"task_id":"p","title":"Launch site [2/5]","area_id":"work"})", "Launch site", "work"},
        {R"({"task_id":"p","title":"A [1/2] B [3/4]"})", "A B", ""},
        {R"({"task_id":"p","title":"[3/3]"})", "", ""},
        {R"({"task_id":"p","title":"Half [40%]"})", "Half [40%]", ""},
        {R"({"task_id":"p","area":"work"})", "", "work"},
        {R"({"task_id":"p","area_id":"","area":"work"})", "", ""},
        {R"({"task_id":"p","area_id":5,"area":"home"})", "", "home"},
    };
    for (const Case &c : cases) {
        const GTDProjectRef project = GTDProjectRef::fromJson(object(c.row));
        EXPECT_EQ(project.title, QString::fromUtf8(c.title)) << c.row;
        EXPECT_EQ(project.areaId, QString::fromUtf8(c.area)) << c.row;
    }
}

TEST(GTDItemData, ValidityAndMessage)
{
    struct Case
    {
        const char *title;
        const char *state;
        const char *waitingFor;
        bool valid;
        const char *message; // nullptr: none
    };
    // The title is checked before the state, so a blank title in WAITING gets the title message. A
    // missing waiting-for only brings up a message and leaves the item valid, two blanks are
    // enough to satisfy it, and lower-case "waiting" is not the keyword.
    const Case cases[] = {
        {"", "TODO", "", false, "Title is required"},
        {"   ", "TODO", "", false, "Title is required"},
        {" \t ", "WAITING", "", false, "Title is required"},
        {"\n", "TODO", "", false, "Title is required"}, // a folded line break is a blank
        {"Call", "WAITING", "", true, "Specify who/what you're waiting for"},
        {"Call", "WAITING", "  ", true, nullptr},
        {"Call", "waiting", "", true, nullptr},
        {"  x  ", "NEXT", "", true, nullptr},
    };
    for (const Case &c : cases) {
        GTDItemData data;
        data.title = QString::fromUtf8(c.title);
        data.state = QString::fromUtf8(c.state);
        data.waitingFor = QString::fromUtf8(c.waitingFor);
        EXPECT_EQ(data.isValid(), c.valid) << c.title;
        // Having no message is told apart from having an empty one, hence the check on the
        // optional itself.
        if (c.message)
            EXPECT_EQ(data.validationMessage(), QString::fromUtf8(c.message)) << c.title;
        else
            EXPECT_FALSE(data.validationMessage().has_value()) << c.title;
    }
    const GTDItemData fresh;
    EXPECT_EQ(fresh.state, "TODO");
    EXPECT_EQ(fresh.line, 1);
    EXPECT_FALSE(fresh.taskId.has_value());
}

TEST(CaptureText, TitlesKeepBlanksButNotLineBreaks)
{
    EXPECT_EQ(CaptureText::foldedTitle("  Buy milk  "), "  Buy milk  ");
    // "\r\n" turns into one blank and not two, and a lone "\r" counts as a break as well.
    EXPECT_EQ(CaptureText::foldedTitle("Buy\nmilk\r\nand\reggs"), "Buy milk and eggs");
    EXPECT_TRUE(CaptureText::hasTitle(" a "));
    // A title needs at least one character that is not white space, although foldedTitle() does
    // not trim the blanks around it.
    EXPECT_FALSE(CaptureText::hasTitle(" \t\n"));
}

TEST(CaptureChoices, RepliesOfAnotherShapeGiveNothing)
{
    // No reply and a reply of the wrong shape both give no value at all, which callers can tell
    // from an empty list.
    EXPECT_FALSE(CaptureChoices::areasFromConfig(std::nullopt).has_value());
    EXPECT_FALSE(CaptureChoices::areasFromConfig(QJsonValue(QJsonArray())).has_value());
    // The entry without an id is dropped and the others are kept, so home moves up to index 1.
    const auto areas = CaptureChoices::areasFromConfig(QJsonValue(object(
        R"({"areas":[{"id":"work","name":"Work","icon":"💼","sort_order":2},{"name":"no id"},{"id":"home"}]})")));
    ASSERT_TRUE(areas.has_value());
    ASSERT_EQ(areas->size(), 2);
    EXPECT_EQ(areas->at(1).name, "home"); // the id stands in for a missing name
    EXPECT_EQ(areas->at(1).icon, QStringLiteral("\U0001F4C1"));

    // DONE and the row without an id are left out, while CANCELLED is kept.
    const auto projects = CaptureChoices::projectsFrom(
        QJsonDocument::fromJson(R"([{"task_id":"p1","state":"DONE"},{"title":"no id"},{"task_id":"p2","state":"CANCELLED"}])").array(),
        true);
    ASSERT_TRUE(projects.has_value());
    ASSERT_EQ(projects->size(), 1);
    EXPECT_EQ(projects->first().id, "p2");

    // Tags come back in alphabetical order, not in the order received.
    EXPECT_EQ(CaptureChoices::tagsFrom(QJsonDocument::fromJson(R"(["work","errand","home"])").array()),
              QStringList({"errand", "home", "work"}));
    // One entry that is not a text voids the whole tag list, unlike areas and delegates, where
    // only the bad entry is skipped.
    EXPECT_FALSE(CaptureChoices::tagsFrom(QJsonDocument::fromJson(R"(["work",3])").array()).has_value());
    EXPECT_FALSE(CaptureChoices::calendarsFrom(object(R"({"success":true,"data":[]})")).has_value());
    const auto calendars = CaptureChoices::calendarsFrom(
        object(R"({"success":true,"data":{"calendars":[{"id":"c1","title":"Work"}]}})"));
    ASSERT_TRUE(calendars.has_value());
    EXPECT_EQ(calendars->first().title, "Work");
    EXPECT_EQ(CaptureChoices::delegatesFromConfig(QJsonValue(object(R"({"delegates":[{"name":"Anna"},{"id":"x"}]})"))),
              QStringList({"Anna"}));
}

TEST(UniversalCapture, EffortLabelsAndNewTags)
{
    EXPECT_EQ(UniversalCaptureSheet::effortDisplayLabel(std::nullopt), "None");
    EXPECT_EQ(UniversalCaptureSheet::effortDisplayLabel(QStringLiteral("1:00")), "1h");
    // An effort without a short label of its own is shown as it is written.
    EXPECT_EQ(UniversalCaptureSheet::effortDisplayLabel(QStringLiteral("0:45")), "0:45");

    struct Case
    {
        const char *typed;
        const char *tag;
    };
    // Tags are trimmed and put in lower case. A leading "@" stays when something follows it, even
    // a blank, but "@@" has nothing besides the marks and becomes empty.
    const Case cases[] = {{"  @Home ", "@home"}, {"Work Stuff", "work stuff"}, {"@@", ""}, {"@ work", "@ work"},
                          {"HOME", "home"},      {"#urgent", "#urgent"},      {"50%", "50%"}};
    for (const Case &c : cases)
        EXPECT_EQ(CaptureTagsSection::normalizedTag(QString::fromUtf8(c.typed)), QString::fromUtf8(c.tag)) << c.typed;
}

TEST(UniversalCapture, TagSectionKeepsOneOfEachAndLeavesEmptyInput)
{
    CaptureTagsSection tags;
    tags.setAvailableTags({"work", "errand"});
    tags.newTagField()->setText("@@");
    // "@@" normalizes to nothing, so no tag is added and the text stays in the field for the user
    // to correct.
    tags.addNewTag();
    EXPECT_EQ(tags.newTagField()->text(), "@@");
    EXPECT_TRUE(tags.selectedTags().isEmpty());
    tags.select("home");
    // Normalizes to "home", which is already selected. The selection stays a single entry, and the
    // field is emptied as after any accepted tag.
    tags.newTagField()->setText("HOME");
    tags.addNewTag();
    EXPECT_EQ(tags.selectedTags(), QSet<QString>({"home"}));
    // Selecting "home" has also put it among the available tags, in its sorted place.
    EXPECT_EQ(tags.availableTags(), QStringList({"errand", "home", "work"}));
    EXPECT_TRUE(tags.newTagField()->text().isEmpty());
}

} // namespace

// A state chip's label reads on the chip in both themes, chosen or not:
// the grey of the unchosen ones and the states' own colours (yellow, blue,
// orange) are made readable on the chip's faint fill.
TEST(CaptureChipInk, ChipLabelsReadInBothThemes)
{
    for (const char *id : {"light", "tokyo-night"}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(ThemeManager::shared().setThemeById(QLatin1String(id)));
        const Theme &theme = *ThemeManager::shared().currentTheme();
        QWidget page;
        // Gives the chip's parent the theme's background as its window colour, the same colour
        // that the contrast below is measured against.
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, theme.background());
        page.setPalette(palette);
        for (const char *state : {"NEXT", "TODO", "WAITING", "SOMEDAY"}) {
            for (bool selected : {false, true}) {
                SCOPED_TRACE(std::string(state) + (selected ? " chosen" : ""));
                GTDStateChip chip(QLatin1String(state), theme, &page);
                chip.setSelected(selected);
                chip.resize(chip.sizeHint());
                // Painting into the recorder captures the ink that the chip really uses for its
                // text, so the check does not repeat the chip's own colour choice.
                TextInkRecorder recorder;
                chip.render(&recorder);
                // Exactly one text is expected, so first() below is certain to be the label.
                ASSERT_EQ(recorder.texts().size(), 1);
                // Rebuilds the fill behind the label: the state's colour at the chip's own opacity
                // when chosen, the secondary grey at 0.15 when not. Change these along with the
                // chip's painting.
                QColor fill = selected ? theme.stateColor(QLatin1String(state)) : NamedColor::secondary();
                fill.setAlphaF(selected ? chip.selectedOpacity() : 0.15);
                // The fill is translucent, so it is laid over the background first and the ratio
                // is taken against the colour that results.
                EXPECT_GE(Contrast::ratio(recorder.texts().first().ink, Contrast::over(fill, theme.background())),
                          Contrast::bodyText)
                    << recorder.texts().first().ink.name().toStdString();
            }
        }
    }
    // The theme manager is shared by the process, so tests that run later would otherwise inherit
    // the last theme of the loop.
    ThemeManager::shared().setThemeById(QString::fromLatin1(ThemeManager::defaultThemeId));
}

// The capture sheet's state chips match exact keywords; DONE, which capture
// never offers, has no symbol of its own there.
TEST(GTDStateChip, SymbolsOfExactKeywords)
{
    // Lower-case "next", the empty text and CALL, which has a glyph only in the quick capture's
    // menu, all fall back to the plain circle.
    const struct
    {
        const char *state;
        const char *symbol;
    } cases[] = {
        {"NEXT", "bolt.circle.fill"}, {"TODO", "circle"},     {"WAITING", "clock.fill"}, {"SOMEDAY", "cloud.fill"},
        {"PROJECT", "folder.fill"},   {"DONE", "circle"},     {"CANCELLED", "circle"},   {"next", "circle"},
        {"CALL", "circle"},           {"", "circle"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(GTDStateChip::symbolFor(QString::fromLatin1(c.state)), QLatin1String(c.symbol)) << c.state;
}

// The quick capture's state menu: its own filled glyphs for CALL and EMAIL,
// the state table's for WAITING and SOMEDAY, the plain circle for TODO and
// for every keyword the menu does not offer; exact keywords only.
TEST(GTDQuickCapture, MenuSymbolsOfExactKeywords)
{
    const struct
    {
        const char *state;
        const char *symbol;
    } cases[] = {
        {"TODO", "circle"},    {"CALL", "phone.fill"}, {"EMAIL", "envelope.fill"}, {"WAITING", "clock.fill"},
        {"SOMEDAY", "cloud.fill"}, {"NEXT", "circle"}, {"DONE", "circle"},        {"PROJECT", "circle"},
        {"CANCELLED", "circle"}, {"call", "circle"},   {"waiting", "circle"},     {"", "circle"},
    };
    // NEXT and PROJECT have symbols on the state chips but are plain circles here, so the two
    // lookups cannot stand in for each other.
    for (const auto &c : cases)
        EXPECT_EQ(GTDQuickCapture::stateIcon(QString::fromLatin1(c.state)), QLatin1String(c.symbol)) << c.state;
    // Every entry of the menu has a glyph of its own but TODO.
    for (const QString &state : GTDQuickCapture::menuStates())
        EXPECT_EQ(GTDQuickCapture::stateIcon(state) == QLatin1String("circle"), state == QLatin1String("TODO"))
            << state.toStdString();
}
