/*
 * Builds the sheets with sample data, shows them in real windows and checks what a user meets in
 * them: frame and button places, Tab, the course of a write, dates by language, theme changes and
 * footer messages. Two tests run over the table from sheetCases(), which pairs a builder with the
 * object names of the sheet's two buttons; the others build what they need. Language table and
 * theme are shared by the process, so each has to be set before a sheet is built or its text
 * fetched, and set back afterwards.
 */
#include "PaintedContrast.h"

#include "areas/ProjectEditSheet.h"
#include "base/L.h"
#include "base/LanguageManager.h"
#include "base/StringTable.h"
#include "capture/BuildProjectSheet.h"
#include "capture/CaptureContext.h"
#include "capture/GTDCaptureSheet.h"
#include "capture/ModularCaptureSheet.h"
#include "capture/QuickScheduleButton.h"
#include "checklists/ChecklistPicker.h"
#include "clarify/ClarifySheet.h"
#include "clarify/CreateCalendarEventSheet.h"
#include "clarify/UniversalScheduler.h"
#include "delegates/DelegateEditSheet.h"
#include "delegates/NewDelegateSheet.h"
#include "kit/Contrast.h"
#include "kit/Sheet.h"
#include "kit/SheetHeader.h"
#include "kit/ThemeManager.h"
#include "kit/WaitingDelegateSheet.h"
#include "kit/sections/TaskClarifySheet.h"
#include "projects/CreateProjectSheet.h"
#include "projects/EditProjectSheet.h"
#include "settings/AddContextSheet.h"
#include "settings/AddDelegateSheet.h"
#include "settings/EditAreaSheet.h"
#include "settings/ProfileEditorSheet.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// One row of the table: a name for the trace, a builder, and the object names of the two buttons
// that findChild() looks up. A button renamed in a sheet has to be renamed here too, or the frame
// test stops at that sheet.
struct SheetCase
{
    const char *name;
    // Gives a new dialog without a parent, which the caller owns and has to delete; the tests put
    // it in a unique_ptr.
    std::function<QDialog *()> build;
    const char *cancel;
    const char *confirm;
};

AreaOption workArea()
{
    AreaOption work;
    work.id = QStringLiteral("work");
    work.name = QStringLiteral("Work");
    return work;
}

// The frame test and the Tab test both run over this table, so a sheet added here is held to both:
// one header without buttons, two named buttons at the bottom right, and text boxes that let Tab
// go.
std::vector<SheetCase> sheetCases()
{
    return {
        {"create project", [] { return new CreateProjectSheet({workArea()}); }, "cancelCreate", "confirmCreate"},
        {"edit project",
         [] {
             ProjectItem item;
             // Both ids are set to one value, so the item is the same project by either.
             item.id = item.taskId = QStringLiteral("proj-1");
             item.title = QStringLiteral("Launch site");
             item.file = QStringLiteral("/tmp/work.org");
             return new EditProjectSheet(item, {workArea()});
         },
         "cancelEdit", "saveProject"},
        {"area's project",
         [] {
             DashboardProject project;
             project.id = QStringLiteral("proj-1");
             project.title = QStringLiteral("Launch site");
             return new ProjectEditSheet(project);
         },
         "projectEditCancel", "projectEditSave"},
        {"add context", [] { return new AddContextSheet({}, {}, {}); }, "cancelContext", "addContextButton"},
        {"add delegate", [] { return new AddDelegateSheet; }, "cancelDelegate", "addDelegateButton"},
        {"capture",
         [] {
             GTDCaptureSheet::Options options;
             options.mode = CaptureMode::full;
             return new GTDCaptureSheet(options);
         },
         "cancelButton", "primaryButton"},
        {"capture in project",
         [] {
             CaptureContext context;
             // A preset project is what makes this the sheet opened from within a project; the
             // other fields of the context keep their defaults.
             context.presetProjectId = QStringLiteral("proj-1");
             return new ModularCaptureSheet(context, false, {});
         },
         "cancelButton", "createButton"},
        {"build project",
         [] {
             return new BuildProjectSheet(QStringLiteral("task-1"), QStringLiteral("Renew passport"),
                                          QStringLiteral("work"), {});
         },
         "cancelButton", "buildButton"},
        {"scheduler",
         [] {
             SchedulerState::Input input;
             input.objectId = QStringLiteral("task-1");
             input.objectTitle = QStringLiteral("Write the copy");
             input.objectState = QStringLiteral("NEXT");
             return new UniversalScheduler(input);
         },
         "schedulerCancel", "schedulerApply"},
        {"calendar event", [] { return new CreateCalendarEventSheet({}, QStringLiteral("Meet Anna")); }, "eventCancel",
         "eventCreate"},
        {"checklist picker", [] { return new ChecklistPicker; }, "checklistPickerCancel", "checklistPickerOpen"},
        {"clarify",
         [] {
             TaskItem task;
             task.id = QStringLiteral("task-1");
             task.title = QStringLiteral("Call the dentist");
             return new ClarifySheet(task, {workArea()}, {}, {}, {});
         },
         "clarifyCancel", "clarifyButton"},
        {"clarify from a board",
         [] { return new TaskClarifySheet(QStringLiteral("task-1"), QStringLiteral("Call the dentist"), {}, {}); },
         "clarifyCancel", "clarifyButton"},
        {"waiting for", [] { return new WaitingDelegateSheet(QStringLiteral("task-1"), QStringLiteral("Quote")); },
         "waitingSkip", "waitingAssign"},
        {"new profile", [] { return new ProfileEditorSheet(std::nullopt); }, "cancel", "save"},
        {"new delegate", [] { return new NewDelegateSheet({}, {}, {}); }, "newDelegateCancel", "newDelegateCreate"},
        {"edit delegate",
         [] {
             Delegate anna;
             anna.id = QStringLiteral("anna");
             anna.name = QStringLiteral("Anna");
             return new DelegateEditSheet(anna, {}, {}, {}, {});
         },
         "editSheetCancel", "editSheetSave"},
        {"edit area",
         [] {
             ConfigAreaItem area;
             area.id = QStringLiteral("work");
             area.name = QStringLiteral("Work");
             return new EditAreaSheet(area, {});
         },
         "cancelEditArea", "saveArea"},
    };
}

// The place of `widget` in the coordinates of `root`, which has to be one of its ancestors for
// mapTo(). A button at (10, 5) in a footer at (0, 400) gives a top left of (10, 405).
QRect rectIn(QWidget *widget, QWidget *root)
{
    return QRect(widget->mapTo(root, QPoint(0, 0)), widget->size());
}

// A sheet whose write the test answers by hand.
class WritingSheet : public Sheet
{
public:
    // Lays out only what the write flow needs: a stretch, then a footer with an error line and the
    // two buttons. The object names given here are those the test later finds the label and Cancel
    // by.
    WritingSheet()
    {
        QVBoxLayout *column = Sheet::column(this);
        // Takes up the free height, which pushes the footer to the bottom.
        column->addStretch(1);
        QHBoxLayout *footer = Sheet::addFooterRow(column);
        addErrorLine(footer, QStringLiteral("writeError"));
        // Keeps the confirming button that addButtons() returns. updateState() uses this pointer
        // without testing it, so it must not run before this assignment.
        confirm = addButtons(footer, QStringLiteral("Save"), QStringLiteral("save"), QStringLiteral("cancel"));
        // Starts a write that nothing here finishes: the sheet stays busy until the test calls
        // endWrite(), so the state in between can be examined for as long as needed.
        connect(confirm, &QPushButton::clicked, this, [this] { beginWrite(); });
    }
    using Sheet::endWrite;

    QPushButton *confirm = nullptr;
    int updates = 0;

protected:
    // Ties the confirming button to the busy state, so a second write cannot be started by a click
    // while the first is running.
    void updateState() override
    {
        ++updates;
        confirm->setEnabled(!isBusy());
    }
};

} // namespace

// Every common sheet has the one frame: modal to its window, no minimise or
// maximise, the kit's header at its top with no button in it, and Cancel and
// the confirming button side by side at the bottom right, in the order the
// desktop's dialogs use.
TEST(SheetFrames, EverySheetHasTheHeaderAtTheTopAndItsButtonsAtTheBottomRight)
{
    // Declared first and so destroyed last, after the window and every sheet.
    TempHome home;
    const int layout = QApplication::style()->styleHint(QStyle::SH_DialogButtonLayout);
    // These two button layouts put Cancel to the left of the confirming button; under any other
    // the test expects the confirming button first. Read from the running style, so the test holds
    // on each desktop.
    const bool cancelFirst = layout == QDialogButtonBox::GnomeLayout || layout == QDialogButtonBox::MacLayout;
    QWidget window;
    window.resize(1000, 700);
    window.show();
    for (const SheetCase &c : sheetCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> sheet(c.build());
        ASSERT_TRUE(sheet);
        // setParent() with a parent alone would reset the window flags and embed the dialog in the
        // window as a plain child. Passing its own flags keeps it a dialog. It also hides the
        // widget, so show() has to follow. The unique_ptr still deletes the sheet at the end of
        // each round, which takes it off the window's list of children.
        sheet->setParent(&window, sheet->windowFlags());
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        EXPECT_EQ(sheet->windowModality(), Qt::WindowModal);
        EXPECT_FALSE(sheet->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));

        const QList<SheetHeader *> headers = sheet->findChildren<SheetHeader *>();
        // Fatal, because headers.first() below needs an entry; a second header would be as wrong
        // as none.
        ASSERT_EQ(headers.size(), 1);
        const QRect header = rectIn(headers.first(), sheet.get());
        EXPECT_EQ(header.top(), 0);
        EXPECT_TRUE(headers.first()->findChildren<QPushButton *>().isEmpty());

        auto *cancel = sheet->findChild<QPushButton *>(QLatin1String(c.cancel));
        auto *confirm = sheet->findChild<QPushButton *>(QLatin1String(c.confirm));
        // Both names have to be found before either pointer is used; the visibility check then
        // ensures that their rectangles have been laid out.
        ASSERT_TRUE(cancel && confirm);
        ASSERT_TRUE(cancel->isVisible() && confirm->isVisible());
        const QRect cancelRect = rectIn(cancel, sheet.get());
        const QRect confirmRect = rectIn(confirm, sheet.get());
        for (const QRect &button : {cancelRect, confirmRect}) {
            // The whole button lies in the right half: in a sheet 480 wide its left edge must be
            // beyond 240.
            EXPECT_GT(button.left(), sheet->width() / 2) << button.left() << " of " << sheet->width();
            // Within three button heights of the bottom: in a sheet 600 high with buttons of 32,
            // the top must be below 600 - 96 = 504. Scaling by the button's height keeps the rule
            // valid for larger fonts.
            EXPECT_GT(button.top(), sheet->height() - 3 * button.height())
                << button.top() << " of " << sheet->height();
            EXPECT_LE(button.right(), sheet->width());
        }
        // Equal centres put the two on one line even if their heights differ.
        EXPECT_EQ(cancelRect.center().y(), confirmRect.center().y());
        // Compares two truth values, so it fails for the wrong order under either kind of layout.
        EXPECT_EQ(cancelRect.left() < confirmRect.left(), cancelFirst);
    }
}

// In every common sheet Tab goes on from a text box of several lines, as
// from any other field, and writes no tab into the user's text.
TEST(SheetFrames, TabLeavesEveryTextBoxOfSeveralLines)
{
    TempHome home;
    // Counts the boxes really tried. Without it the test would pass even if no sheet showed a text
    // box.
    int boxes = 0;
    for (const SheetCase &c : sheetCases()) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> sheet(c.build());
        ASSERT_TRUE(sheet);
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet.get()));
        // A widget has keyboard focus only while its window is the active one, so being exposed is
        // not enough here.
        sheet->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(sheet.get()));
        for (QPlainTextEdit *box : sheet->findChildren<QPlainTextEdit *>()) {
            // Hidden boxes cannot take the focus, and read-only ones hold no text that a Tab could
            // spoil.
            if (!box->isVisible() || box->isReadOnly())
                continue;
            SCOPED_TRACE(box->objectName().toStdString());
            ++boxes;
            box->setFocus(Qt::TabFocusReason);
            // Focus may arrive after setFocus() has returned, so up to two seconds are allowed for
            // it.
            ASSERT_TRUE(QTest::qWaitFor([box] { return box->hasFocus(); }, 2000));
            const QString before = box->toPlainText();
            // Sent to the window rather than to the box, so Qt passes it to the focused widget and
            // moves the focus as it does for a real key press.
            QTest::keyClick(sheet->windowHandle(), Qt::Key_Tab);
            EXPECT_FALSE(box->hasFocus());
            // Checked apart from the focus: a box could insert the tab and still lose the focus.
            EXPECT_EQ(box->toPlainText(), before);
        }
    }
    EXPECT_GE(boxes, 4) << "the sheets' notes and descriptions were not reached";
}

// The flow the kit's sheet gives a write: busy while it runs (confirm off,
// Cancel ignored), a refusal shown with the sheet left open, then a success
// closing it as accepted.
TEST(SheetFrames, AWriteKeepsTheSheetOpenUntilItSucceeds)
{
    WritingSheet sheet;
    sheet.show();
    auto *error = sheet.findChild<QLabel *>(QStringLiteral("writeError"));
    auto *cancel = sheet.findChild<QPushButton *>(QStringLiteral("cancel"));
    ASSERT_TRUE(error && cancel);
    EXPECT_FALSE(error->isVisible());

    // The click is handled before mouseClick() returns, so the busy state can be read on the next
    // line.
    QTest::mouseClick(sheet.confirm, Qt::LeftButton);
    EXPECT_TRUE(sheet.isBusy());
    EXPECT_FALSE(sheet.confirm->isEnabled());
    // Cancel is clicked rather than inspected: what counts is that the sheet stays open, whether
    // or not the button looks enabled.
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_TRUE(sheet.isVisible()) << "Cancel closed the sheet during its write";

    // A failed answer ends the busy state but not the sheet: the confirming button comes back, so
    // the user can read the message and try again.
    sheet.endWrite(false, QStringLiteral("The daemon is not running"));
    EXPECT_TRUE(sheet.isVisible());
    EXPECT_FALSE(sheet.isBusy());
    EXPECT_TRUE(sheet.confirm->isEnabled());
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("The daemon is not running"));

    // The second attempt also shows that the button works again, since a disabled button ignores
    // clicks. The old message has to go when the write begins, not when its answer arrives.
    QTest::mouseClick(sheet.confirm, Qt::LeftButton);
    EXPECT_FALSE(error->isVisible()) << "a new write still shows the last refusal";
    // Success closes the sheet by itself. The result is checked as well, because a rejected dialog
    // would be just as invisible.
    sheet.endWrite(true, {});
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

// A sheet's date fields read in the interface language, with the month's
// name and the year, and their calendars name months and days in it too.
TEST(SheetFrames, DateFieldsReadInTheInterfaceLanguage)
{
    TempHome home;
    // What one language should show for the same day: `shown` is the text of the date field with
    // the short month name, `monthName` the full name from the calendar's locale.
    struct Case
    {
        const char *language;
        QString shown;
        QString monthName;
    };
    // The two differ in order, punctuation and capitals: 27 April 2027 is "Apr 27, 2027" in
    // English and "27. apr. 2027" in Danish, where the month is written small.
    const Case cases[] = {
        {"en", QStringLiteral("Apr 27, 2027"), QStringLiteral("April")},
        {"da", QStringLiteral("27. apr. 2027"), QStringLiteral("april")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.language);
        if (QLatin1String(c.language) == QLatin1String("en")) {
            // A default-constructed table stands for English here; only another language is
            // loaded, and that load can come back empty.
            LanguageManager::setActiveTable(StringTable());
        } else {
            const std::optional<StringTable> table = StringTable::forLanguage(QLatin1String(c.language));
            ASSERT_TRUE(table);
            LanguageManager::setActiveTable(*table);
        }
        // Built after the table is set, so that its date field and calendar are created in the
        // language being checked.
        CreateProjectSheet sheet({workArea()});
        QDateEdit *picker = sheet.form()->scheduledPicker();
        picker->setDate(QDate(2027, 4, 27));
        EXPECT_EQ(picker->text(), c.shown);
        QCalendarWidget *calendar = picker->calendarWidget();
        // Qt gives a calendar only for a date field with its popup switched on, so null here would
        // mean that the field has none.
        ASSERT_NE(calendar, nullptr);
        EXPECT_EQ(calendar->locale().standaloneMonthName(4), c.monthName);
    }
    // Back to English, as the active table outlives this test.
    LanguageManager::setActiveTable(StringTable());
}

// A quick date's label follows the theme the sheet is in after it was built:
// switched from a light to a dark palette, the text is drawn in the dark
// theme's light text colour, not in the light theme's dark one.
TEST(QuickDates, TheLabelFollowsAThemeChange)
{
    QWidget host;
    // Only the window and its text colour are changed, on a copy of the host's palette, so the
    // other roles stay as the style has them.
    QPalette light = host.palette();
    light.setColor(QPalette::Window, QColor(0xf5, 0xf5, 0xf5));
    light.setColor(QPalette::WindowText, QColor(0x20, 0x20, 0x20));
    host.setPalette(light);
    auto *layout = new QHBoxLayout(&host);
    // Wide letters cover many pixels completely, which gives the count below plenty to find.
    auto *button = new QuickScheduleButton(QStringLiteral("MMMMMMMM"), QStringLiteral("sun.max"), {}, &host);
    layout->addWidget(button);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    QPalette dark = light;
    const QColor darkText(0xff, 0xff, 0xff);
    dark.setColor(QPalette::Window, QColor(0x1a, 0x1b, 0x26));
    dark.setColor(QPalette::WindowText, darkText);
    // Set on the host alone: Qt hands the palette down to the button, as the button's parent.
    host.setPalette(dark);
    QCoreApplication::processEvents();

    // grab() renders the button itself, so nothing on the screen that covers the window can
    // disturb the count.
    const QImage shot = button->grab().toImage();
    // Counts pixels lighter than 200 of 255. The white text has 255, while the dark window colour
    // (0x1a, 0x1b, 0x26) has (38 + 26) / 2 = 32 and the old text colour 0x20 also has 32, so text
    // left in the light theme's colour adds nothing.
    int textPixels = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y).lightness() > 200)
                ++textPixels;
    EXPECT_GT(textPixels, 20) << "no light text on the dark theme's button";
}

// The capture sheets say what is missing alike: the same warning sign and
// colour, on the task capture sheet and on the one a project opens.
TEST(SheetFrames, CaptureSheetsShowWhatIsMissingAlike)
{
    TempHome home;
    GTDCaptureSheet::Options options;
    options.mode = CaptureMode::full;
    GTDCaptureSheet full(options);
    CaptureContext context;
    // Everything else in both sheets stays at its default, so no title has been entered and the
    // message about what is missing shows from the start.
    context.presetProjectId = QStringLiteral("proj-1");
    ModularCaptureSheet inProject(context, false, {});
    QStringList looks;
    // The list type is spelled out because the two pointers have different types, from which the
    // compiler cannot deduce one.
    for (QDialog *sheet : std::initializer_list<QDialog *>{&full, &inProject}) {
        sheet->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
        auto *message = sheet->findChild<QLabel *>(QStringLiteral("validationMessage"));
        ASSERT_NE(message, nullptr);
        ASSERT_TRUE(message->isVisible());
        EXPECT_TRUE(message->text().startsWith(QString::fromUtf8("\u26A0 "))) << message->text().toStdString();
        // Gathers the label's whole style text, so the comparison at the end fails on any
        // difference in it, not just on the colour.
        looks.append(message->styleSheet());
    }
    EXPECT_EQ(looks.first(), looks.last());
}

// Every message of a capture sheet's footer (what is missing, what failed)
// shows whole at the sheet's default size, in English and in Danish: its
// label holds the text's lines, and the sheet holds the label.
TEST(SheetFrames, EveryFooterMessageShowsWholeAtTheSheetsDefaultSize)
{
    TempHome home;
    // Fetches the text at each call, so the same key gives English or Danish depending on the
    // table active then.
    const auto hint = [](const char *key) { return QString::fromUtf8("\u26A0 ") + L::text(QLatin1String(key)); };
    for (const char *language : {"en", "da"}) {
        SCOPED_TRACE(language);
        // The English round runs on the table already active; the Danish one switches, and the end
        // of each round sets the default again.
        if (QLatin1String(language) == QLatin1String("da")) {
            const std::optional<StringTable> danish = StringTable::forLanguage(QStringLiteral("da"));
            ASSERT_TRUE(danish);
            LanguageManager::setActiveTable(*danish);
        }
        struct Message {
            const char *label;
            QString text;
        };
        // Made inside the language loop, after the switch, because the texts are fixed here. Each
        // message names the label it belongs to, so the hints are tried in one label and the
        // errors in the other.
        const QList<Message> messages = {
            {"validationMessage", hint("capture.titleRequired")},
            {"validationMessage", hint("capture.waitingForRequired")},
            {"captureError", L::Capture::taskUnanswered()},
            {"captureError", L::Capture::taskNotCreated()},
            {"captureError", L::Capture::projectUnanswered()},
            {"captureError", L::Capture::projectNotCreated()},
            {"captureError", L::ContextMenu::writeUnansweredMessage()},
        };
        // Five sheets are built for each language: three modes of the task capture sheet and two
        // of the modular one, without and with a preset project. With seven messages that makes 35
        // checks a round, 70 in all.
        std::vector<std::unique_ptr<QDialog>> sheets;
        for (CaptureMode mode : {CaptureMode::quickAdd, CaptureMode::standard, CaptureMode::full}) {
            GTDCaptureSheet::Options options;
            options.mode = mode;
            sheets.push_back(std::make_unique<GTDCaptureSheet>(options));
        }
        sheets.push_back(std::make_unique<ModularCaptureSheet>(CaptureContext{}, false, std::function<void()>{}));
        CaptureContext context;
        context.presetProjectId = QStringLiteral("proj-1");
        sheets.push_back(std::make_unique<ModularCaptureSheet>(context, false, std::function<void()>{}));
        for (const std::unique_ptr<QDialog> &owned : sheets) {
            QDialog *sheet = owned.get();
            sheet->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(sheet));
            for (const Message &message : messages) {
                SCOPED_TRACE(message.text.toStdString());
                auto *label = sheet->findChild<QLabel *>(QLatin1String(message.label));
                ASSERT_NE(label, nullptr);
                // Leaves only the label under test visible, so that the other one takes no room
                // from it in the footer.
                for (QLabel *other : {sheet->findChild<QLabel *>(QStringLiteral("validationMessage")),
                                      sheet->findChild<QLabel *>(QStringLiteral("captureError"))})
                    other->setVisible(other == label);
                label->setText(message.text);
                // Applies the layout at once instead of waiting for the event loop. The sheet is
                // not resized, so the text has to fit the size it opened with.
                sheet->layout()->activate();
                QCoreApplication::processEvents();
                const QRect room = label->contentsRect();
                // Measures the text as the label would break it, within the width the label really
                // has. The result may be higher than `room`: two lines of 17 pixels need 34 and
                // fail in a label 17 high. Without word wrap the excess shows in the width
                // instead.
                const QRect needed = label->fontMetrics().boundingRect(
                    room, int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0), label->text());
                EXPECT_LE(needed.width(), room.width()) << sheet->metaObject()->className();
                EXPECT_LE(needed.height(), room.height()) << sheet->metaObject()->className();
                // A label can be large enough for its text and still stick out of the sheet, so
                // its rectangle is also checked in the sheet's coordinates.
                EXPECT_TRUE(sheet->rect().contains(QRect(label->mapTo(sheet, QPoint(0, 0)), label->size())))
                    << sheet->metaObject()->className();
            }
            sheet->hide();
        }
        LanguageManager::setActiveTable(StringTable());
    }
}

// A capture sheet's error line, the message a user must read when halvornd
// is silent, reads at 4.5:1 on the sheet in both themes (the palette's red
// as it is reads 3.55:1 on white).
TEST(SheetFrames, TheCaptureErrorLineReadsInBothThemes)
{
    TempHome home;
    for (const char *theme : {"tokyo-night", "light"}) {
        SCOPED_TRACE(theme);
        // Set before the sheet is built, so that its colours are chosen under this theme.
        ThemeManager::shared().setThemeById(QString::fromLatin1(theme));
        GTDCaptureSheet::Options options;
        options.mode = CaptureMode::quickAdd;
        GTDCaptureSheet sheet(options);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        auto *error = sheet.findChild<QLabel *>(QStringLiteral("captureError"));
        ASSERT_NE(error, nullptr);
        // The text is put in by hand and the label shown, so no write has to fail for the line to
        // appear.
        error->setText(L::Capture::taskUnanswered());
        error->show();
        QCoreApplication::processEvents();
        // Measured on what the sheet draws: the pen the line is painted in,
        // on the surface under it.
        QStringList seen;
        // Gathers two lists from one pass: the texts that read too faintly, and in `seen` the
        // texts that were drawn at all.
        const QStringList faint = PaintedContrast::faintTexts(&sheet, PaintedContrast::Scope::everything, nullptr, &seen);
        const QString line = L::Capture::taskUnanswered();
        // Needed because a line that was never drawn would not be among the faint ones either, and
        // the check below would pass for nothing. At most 20 characters are compared, so a piece
        // drawn from the start of the line counts as found.
        EXPECT_TRUE(std::any_of(seen.cbegin(), seen.cend(), [&](const QString &text) { return line.startsWith(text.left(20)); }))
            << "the error line was not drawn";
        // Only the error line is judged here; other faint texts on the sheet are passed over.
        // Entries of this list are matched with a quote mark before the text, those of `seen`
        // without one.
        for (const QString &text : faint)
            EXPECT_FALSE(text.startsWith(QLatin1Char('\'') + line.left(20))) << text.toStdString();
    }
    // The theme manager is shared, so later tests would otherwise run in the light theme that the
    // loop ends on.
    ThemeManager::shared().setThemeById(QString::fromLatin1(ThemeManager::defaultThemeId));
}
