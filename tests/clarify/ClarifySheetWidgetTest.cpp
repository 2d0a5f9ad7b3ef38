#include "InboxTestSupport.h"

#include "clarify/ClarifySheet.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "kit/ThemeManager.h"
#include "data/HalvornClient.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

TaskItem inboxItem(const char *state = "TODO")
{
    TaskItem t;
    // Both ids get the same value, and it is the one the requests must carry as task_id.
    t.id = t.taskId = QStringLiteral("inbox-7");
    t.title = QStringLiteral("Renew passport");
    t.state = QString::fromLatin1(state);
    return t;
}

AreaOption area(const char *id, const char *name)
{
    AreaOption a;
    a.id = QString::fromLatin1(id);
    a.name = QString::fromLatin1(name);
    return a;
}

ProjectOption project(const char *taskId, const char *title, const char *areaId)
{
    ProjectOption p;
    p.id = p.taskId = QString::fromLatin1(taskId);
    p.title = QString::fromLatin1(title);
    p.areaId = QString::fromLatin1(areaId);
    return p;
}

// The "quiet" area has no project on purpose, so that choosing it shows the empty-list hint.
const QList<AreaOption> kAreas = {area("work", "Work"), area("home", "Home"), area("quiet", "Quiet")};
// Work has two usable projects and Home one. The entry with the empty id must never reach the
// picker.
const QList<ProjectOption> kProjects = {project("p-launch", "Launch", "work"), project("p-garden", "Garden", "home"),
                                        project("p-hire", "Hire", "work"), project("", "No id", "work")};

QStringList comboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// The sheet over a fake halvornd that records what Clarify sends.
class ClarifySheetForm : public ::testing::Test
{
public:
    // Members are built in this order and destroyed in reverse. The temporary home therefore
    // exists before the socket path is asked for, and the sheet goes before the daemon and before
    // the two members its callbacks write to.
    TempHome home;
    FakeDaemon daemon{HalvornClient::socketPath()};
    // Empty until the sheet reports back, which keeps "no answer yet" apart from a refusal
    // (false).
    std::optional<bool> outcome;
    int cancels = 0;
    std::unique_ptr<ClarifySheet> sheet;

    void SetUp() override
    {
        ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString();
        daemon.setDefaultReply(R"({"success":true,"data":{"task_id":"inbox-7"}})");
        open(inboxItem());
    }
    void open(const TaskItem &task)
    {
        // The new sheet is built before the old one is destroyed. Neither outcome nor cancels is
        // reset here, so a test that opens a second sheet and waits for its answer must reset
        // outcome itself.
        sheet = std::make_unique<ClarifySheet>(
            task, kAreas, kProjects, [this](bool ok) { outcome = ok; }, [this] { ++cancels; });
        sheet->show();
    }
    template <typename T>
    T *find(const char *name)
    {
        // A missing widget is recorded as a failure but null is still returned, so a caller that
        // goes on to use the pointer crashes at that point.
        auto *w = sheet->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void chooseArea(const char *id)
    {
        auto *combo = find<QComboBox>("clarifyArea");
        // An id that is not in the list gives index -1, which leaves the combo without a current
        // item. Unlike in chooseProject, this is not checked.
        combo->setCurrentIndex(combo->findData(QString::fromLatin1(id)));
    }
    void chooseProject(const char *id)
    {
        auto *combo = find<QComboBox>("clarifyProject");
        const int at = combo->findData(QString::fromLatin1(id));
        // A fatal assertion leaves only this helper; the calling test goes on after it.
        ASSERT_GE(at, 0) << id;
        combo->setCurrentIndex(at);
        // Setting the index from code emits currentIndexChanged but not activated, which Qt keeps
        // for choices made by the user, so the signal is raised by hand.
        Q_EMIT combo->activated(at);
    }
};

} // namespace

TEST_F(ClarifySheetForm, WithoutAnAreaNothingCanBeSent)
{
    auto *clarify = find<QPushButton>("clarifyButton");
    EXPECT_FALSE(clarify->isEnabled());
    // isHidden() asks about the widget's own flag and does not depend on whether its parents are
    // on screen.
    EXPECT_FALSE(find<QWidget>("areaRequired")->isHidden());
    // The button is disabled, so the two other ways in are tried: the keyboard shortcut and the
    // direct call. Both have to check the area themselves.
    QTest::keyClick(sheet.get(), Qt::Key_Return, Qt::ControlModifier);
    sheet->performClarify();
    // Every request started by now has reached the daemon: there is none.
    ASSERT_TRUE(daemon.barrier());
    EXPECT_TRUE(daemon.requests().isEmpty());
    EXPECT_FALSE(sheet->isClarifying());

    chooseArea("work");
    EXPECT_TRUE(clarify->isEnabled());
    EXPECT_TRUE(find<QWidget>("areaRequired")->isHidden());
}

TEST_F(ClarifySheetForm, TheProjectPickerFollowsTheArea)
{
    auto *projects = find<QComboBox>("clarifyProject");
    auto *none = find<QLabel>("noProjectsInArea");
    // Without an area every project is offered (one without an id cannot be
    // told from "No Project" and is left out).
    EXPECT_EQ(comboTexts(projects), (QStringList{"No Project", "Launch", "Garden", "Hire"}));
    EXPECT_TRUE(none->isHidden());

    chooseArea("quiet");
    EXPECT_EQ(comboTexts(projects), QStringList{"No Project"});
    EXPECT_FALSE(none->isHidden());
    EXPECT_EQ(none->text(), QStringLiteral("No projects in this area yet"));

    chooseArea("work");
    EXPECT_EQ(comboTexts(projects), (QStringList{"No Project", "Launch", "Hire"}));
    EXPECT_TRUE(none->isHidden());
    chooseProject("p-hire");
    EXPECT_EQ(sheet->selectedProjectId(), QStringLiteral("p-hire"));

    // A project of another area is dropped when the area changes, so the item
    // cannot be filed into a project outside its area.
    chooseArea("home");
    // Home does not offer p-hire, so the choice falls back to "No Project", whose id is empty.
    EXPECT_EQ(sheet->selectedProjectId(), QString());
    EXPECT_EQ(projects->currentText(), QStringLiteral("No Project"));
    chooseProject("p-garden");
    chooseArea("");
    EXPECT_EQ(sheet->selectedProjectId(), QStringLiteral("p-garden")); // "no area" keeps any project
}

TEST_F(ClarifySheetForm, SendsTheChoicesAsOneClarifyRequest)
{
    struct Case {
        const char *name;
        std::function<void(ClarifySheetForm &)> fill;
        // The complete params object expected. It is compared as a whole, so an extra key fails
        // the case just as a missing one does.
        const char *params;
    };
    const Case cases[] = {
        {"area only, the task's own state", [](ClarifySheetForm &f) { f.chooseArea("home"); },
         R"({"task_id":"inbox-7","state":"TODO","area_id":"home"})"},
        {"state, project, both dates as days, a note exactly as typed",
         [](ClarifySheetForm &f) {
             f.find<QToolButton>("state-NEXT")->click();
             f.chooseArea("work");
             f.chooseProject("p-launch");
             f.find<QCheckBox>("hasScheduled")->setChecked(true);
             f.find<QDateEdit>("scheduledDate")->setDate(QDate(2026, 4, 1));
             f.find<QCheckBox>("hasDeadline")->setChecked(true);
             f.find<QDateEdit>("deadlineDate")->setDate(QDate(2026, 4, 30));
             f.find<QPlainTextEdit>("clarifyNote")->setPlainText(QStringLiteral("Form at the town hall.\nBring photos."));
         },
         R"({"task_id":"inbox-7","state":"NEXT","area_id":"work","project_id":"p-launch","scheduled":"2026-04-01",)"
         R"("deadline":"2026-04-30","note":"Form at the town hall.\nBring photos."})"},
        {"a date switched off again is not sent; a note of spaces is",
         [](ClarifySheetForm &f) {
             f.find<QToolButton>("state-SOMEDAY")->click();
             f.chooseArea("quiet");
             f.find<QCheckBox>("hasScheduled")->setChecked(true);
             f.find<QDateEdit>("scheduledDate")->setDate(QDate(2026, 5, 5));
             // The date stays in the field after the box is unchecked, so the sheet has to go by
             // the box and not by the date.
             f.find<QCheckBox>("hasScheduled")->setChecked(false);
             f.find<QPlainTextEdit>("clarifyNote")->setPlainText(QStringLiteral("   "));
         },
         R"({"task_id":"inbox-7","state":"SOMEDAY","area_id":"quiet","note":"   "})"},
    };
    for (const Case &c : cases) {
        // A new sheet for every case keeps choices from leaking into the next one. The old outcome
        // must go too, or the wait below would end at once on the previous answer.
        open(inboxItem());
        outcome.reset();
        daemon.clearRequests();
        c.fill(*this);
        find<QPushButton>("clarifyButton")->click();
        // Checked before the event loop runs again, so the sheet must mark itself busy within the
        // click.
        EXPECT_TRUE(sheet->isClarifying()) << c.name;
        EXPECT_FALSE(find<QPushButton>("clarifyButton")->isEnabled()) << c.name; // one request at a time
        ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000)) << c.name;
        EXPECT_TRUE(*outcome) << c.name;
        ASSERT_EQ(daemon.requests().size(), 1) << c.name;
        const QJsonObject request = clarifyRequest(daemon.requests().first());
        EXPECT_EQ(request.value("module").toString(), QStringLiteral("gtd")) << c.name;
        EXPECT_EQ(request.value("cmd").toString(), QStringLiteral("clarify")) << c.name;
        // halvornd finds the area's folder itself: no area_dir, no lookup.
        EXPECT_EQ(request.value("params").toObject(), clarifyJson(c.params))
            << c.name << ": " << daemon.requests().first().toStdString();
    }
}

TEST_F(ClarifySheetForm, AStateOutsideTheFourStaysChosenWithNoSegmentLit)
{
    open(inboxItem("DONE"));
    EXPECT_EQ(sheet->selectedState(), QStringLiteral("DONE"));
    // DONE is a valid state of the item but has no segment, so nothing may look chosen while
    // selectedState() still reports it.
    for (const QString &state : ClarifySheet::states())
        EXPECT_FALSE(find<QToolButton>(("state-" + state).toLatin1().constData())->isChecked()) << state.toStdString();
    EXPECT_TRUE(find<QLabel>("stateDescription")->isHidden());

    open(inboxItem(""));
    EXPECT_EQ(sheet->selectedState(), QStringLiteral("TODO"));
    EXPECT_TRUE(find<QToolButton>("state-TODO")->isChecked());
    find<QToolButton>("state-WAITING")->click();
    EXPECT_TRUE(find<QToolButton>("state-WAITING")->isChecked());
    EXPECT_FALSE(find<QToolButton>("state-TODO")->isChecked());
    EXPECT_EQ(find<QLabel>("stateDescription")->text(), QStringLiteral("Delegated or waiting on someone/something else"));
}

TEST_F(ClarifySheetForm, ARefusedClarifyKeepsTheSheetAndTheChoices)
{
    // SetUp has already opened the sheet. Changing the reply now is enough, because it is used
    // when the request arrives.
    daemon.setDefaultReply(R"({"success":false,"error":"not_found"})");
    find<QToolButton>("state-NEXT")->click();
    chooseArea("work");
    find<QPlainTextEdit>("clarifyNote")->setPlainText(QStringLiteral("keep me"));
    find<QPushButton>("clarifyButton")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 10000));
    EXPECT_FALSE(*outcome);
    EXPECT_TRUE(sheet->isVisible());
    EXPECT_FALSE(sheet->isClarifying());
    EXPECT_EQ(sheet->errorText(), QStringLiteral("The item could not be clarified. Is halvornd running?"));
    EXPECT_TRUE(find<QPushButton>("clarifyButton")->isEnabled()); // the user can try again
    EXPECT_EQ(sheet->selectedAreaId(), QStringLiteral("work"));
    EXPECT_EQ(sheet->selectedState(), QStringLiteral("NEXT"));
    EXPECT_EQ(find<QPlainTextEdit>("clarifyNote")->toPlainText(), QStringLiteral("keep me"));
    // A refusal goes to the finish callback only and must not count as a cancel as well.
    EXPECT_EQ(cancels, 0);

    // Cancel, and Escape, report a cancel.
    find<QPushButton>("clarifyCancel")->click();
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(sheet->isVisible());
}

TEST_F(ClarifySheetForm, AnOpenSheetTakesANewTheme)
{
    ThemeManager themes;
    themes.setTheme(themes.theme(QStringLiteral("tokyo-night")));
    auto *content = new QWidget;
    ThemeAwareView view(content, &themes);
    view.show();
    // Declared after the view, so it is destroyed first and leaves its parent's child list. A
    // parent that went first would try to delete an object living on the stack.
    ClarifySheet opened(inboxItem(), kAreas, kProjects, {}, {}, content);
    opened.show();
    // The lambdas look the label up and read its palette on every call, so the same check works
    // before and after the switch.
    auto titleColor = [&] {
        return opened.findChild<QLabel *>(QStringLiteral("clarifySheetTitle"))->palette().color(QPalette::WindowText);
    };
    auto secondaryColor = [&] {
        return opened.findChild<QLabel *>(QStringLiteral("taskWillBeMoved"))->palette().color(QPalette::WindowText);
    };
    // This pointer is used again after the switch: the existing button has to be restyled, not
    // replaced by another.
    auto *segment = opened.findChild<QToolButton *>(QStringLiteral("state-NEXT"));
    ASSERT_NE(segment, nullptr);
    const Theme &dark = *themes.currentTheme();
    EXPECT_EQ(titleColor(), dark.text());
    EXPECT_TRUE(segment->styleSheet().contains(dark.accent().name()));

    // Switching the theme while the sheet is open recolours its texts and
    // segments and gives it the new window colour.
    themes.setTheme(themes.theme(QStringLiteral("light")));
    const Theme &light = *themes.currentTheme();
    // If both themes had the same text colour, the title check below would pass without any
    // recolouring.
    ASSERT_NE(light.text(), dark.text());
    EXPECT_EQ(titleColor(), light.text());
    EXPECT_EQ(secondaryColor(), light.textSecondary());
    EXPECT_TRUE(segment->styleSheet().contains(light.accent().name())) << segment->styleSheet().toStdString();
    EXPECT_EQ(opened.palette().color(QPalette::Window), view.palette().color(QPalette::Window));
}
