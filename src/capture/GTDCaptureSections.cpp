/*
 * Puts together the capture form from sections stacked in one layout, choosing them by item type
 * and mode. Each step creates its controls, gives them their starting values from the item,
 * connects them to the handlers and stores them in the Fields that build() returns. No state is
 * kept between calls. Visibility, menu entries and chip selection are left to the sheet, which
 * sets them once it holds the returned controls.
 */
#include "capture/GTDCaptureSections.h"

#include "base/L.h"
#include "capture/CaptureStyle.h"
#include "capture/GTDItemData.h"
#include "capture/GTDStateChip.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// Wraps the section in a widget of its own, so that a caption and its controls can be hidden
// together. The caller adds its controls to the returned layout, below the caption; `spacing` is
// the gap between them.
QVBoxLayout *GTDCaptureSections::addSection(QVBoxLayout *form, QWidget *owner, const QString &label, int spacing,
                                            QWidget **sectionOut)
{
    auto *section = new QWidget(owner);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    if (!label.isEmpty())
        layout->addWidget(CaptureStyle::caption(label, section));
    form->addWidget(section);
    // Asked for by the waiting section, which the sheet shows and hides as a whole.
    if (sectionOut)
        *sectionOut = section;
    return layout;
}

// Sections appear in the order of these calls, since each one is appended to `form`. A task in
// quick add gets title, state and waiting-for; a project in standard mode gets title, outcome,
// description, state, waiting-for and focus. Controls of skipped sections stay null, so a caller
// has to test those before use.
GTDCaptureSections::Fields GTDCaptureSections::build(const Setup &setup, const Handlers &handlers, QVBoxLayout *form)
{
    const bool project = setup.itemType == CaptureItemType::project;
    const CaptureMode mode = setup.mode;
    const bool withTagsAndFocus = mode == CaptureMode::full || mode == CaptureMode::edit;

    Fields fields;
    addTitle(setup, handlers, form, fields);
    if (mode != CaptureMode::quickAdd)
        addOutcome(setup, handlers, form, fields);
    if (project)
        addDescription(setup, form, fields);
    form->addWidget(CaptureStyle::divider(setup.formWidget));
    addStates(setup, handlers, form, fields);
    // Built for every item type and mode, because the sheet's refresh() uses its controls without
    // a null test.
    addWaitingFor(setup, handlers, form, fields);
    if (mode != CaptureMode::quickAdd && !project) {
        form->addWidget(CaptureStyle::divider(setup.formWidget));
        addLocation(setup, handlers, form, fields);
    }
    if (withTagsAndFocus) {
        form->addWidget(CaptureStyle::divider(setup.formWidget));
        addTags(setup, form, fields);
    }
    // A project gets this section in each mode, as its evergreen box is part of it.
    if (withTagsAndFocus || project) {
        form->addWidget(CaptureStyle::divider(setup.formWidget));
        addFocus(setup, form, fields);
    }
    return fields;
}

// The starting text goes in through the constructor, before the signal is connected. Setting it
// afterwards would call handlers.edited while build() is still running, and the sheet would then
// read controls it has not been handed yet.
void GTDCaptureSections::addTitle(const Setup &setup, const Handlers &handlers, QVBoxLayout *form, Fields &fields)
{
    const bool project = setup.itemType == CaptureItemType::project;
    auto *title = addSection(form, setup.formWidget, project ? L::Capture::projectName() : L::Capture::whatNeedsDone(), 6);
    fields.title = new QLineEdit(setup.data->title, setup.formWidget);
    fields.title->setObjectName(QStringLiteral("captureTitle"));
    fields.title->setAccessibleName(L::Common::title());
    fields.title->setPlaceholderText(project ? L::Placeholder::projectTitle() : L::Placeholder::taskTitle());
    fields.title->setFont(TextStyle::title3());
    fields.title->setFrame(false);
    // The sheet is the context object, so the connection ends with it. The handler takes no
    // argument; the new text is read from the control later.
    QObject::connect(fields.title, &QLineEdit::textChanged, setup.host, handlers.edited);
    title->addWidget(fields.title);
}

// Besides being saved with the item, this text decides whether a task can start a series: the
// sheet enables its add-more button only when the outcome is filled, since it becomes the
// project's name. Each edit is therefore reported.
void GTDCaptureSections::addOutcome(const Setup &setup, const Handlers &handlers, QVBoxLayout *form, Fields &fields)
{
    auto *outcome = addSection(form, setup.formWidget, L::Capture::outcomeLabel(), 6);
    fields.outcome = new QLineEdit(setup.data->outcome, setup.formWidget);
    fields.outcome->setObjectName(QStringLiteral("captureOutcome"));
    fields.outcome->setAccessibleName(L::Capture::outcomeLabel());
    fields.outcome->setPlaceholderText(L::Placeholder::whatDoesDoneLookLike());
    fields.outcome->setFrame(false);
    QObject::connect(fields.outcome, &QLineEdit::textChanged, setup.host, handlers.edited);
    outcome->addWidget(fields.outcome);
}

void GTDCaptureSections::addDescription(const Setup &setup, QVBoxLayout *form, Fields &fields)
{
    auto *description = addSection(form, setup.formWidget, L::Common::description(), 6);
    fields.description = new QPlainTextEdit(setup.formWidget);
    fields.description->setObjectName(QStringLiteral("captureDescription"));
    fields.description->setAccessibleName(L::Common::description());
    fields.description->setPlaceholderText(L::Placeholder::briefDescription());
    // Without this, Tab would type a tab character and keyboard users could not leave the field
    // with it.
    fields.description->setTabChangesFocus(true);
    // Four lines of the sheet's font plus 12 pixels: a line spacing of 20 gives a height of 92.
    fields.description->setFixedHeight(QFontMetrics(setup.host->font()).lineSpacing() * 4 + 12);
    description->addWidget(fields.description);
}

// A project gets a single chip, a task one for each of its four states. No chip is marked as
// selected here; the sheet's refresh() does that by comparing each chip's state with the item's.
void GTDCaptureSections::addStates(const Setup &setup, const Handlers &handlers, QVBoxLayout *form, Fields &fields)
{
    auto *state = addSection(form, setup.formWidget, L::Common::state(), 8);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(6);
    const QStringList states = setup.itemType == CaptureItemType::project
                                   ? QStringList{QStringLiteral("PROJECT")}
                                   : QStringList{QStringLiteral("NEXT"), QStringLiteral("TODO"),
                                                 QStringLiteral("WAITING"), QStringLiteral("SOMEDAY")};
    for (const QString &keyword : states) {
        auto *chip = new GTDStateChip(keyword, *setup.theme, setup.formWidget);
        // Handler and keyword are captured by value, because `handlers` and the loop variable are
        // gone by the time a chip is clicked.
        QObject::connect(chip, &GTDStateChip::clicked, setup.host,
                         [chosen = handlers.stateChosen, keyword] { chosen(keyword); });
        fields.chips.append(chip);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    state->addLayout(chips);
}

// The text line and the delegate button share one row, and the text line takes the free width.
// Picking a delegate just sets the text, so typed and picked names reach the sheet in the same
// way, through textChanged.
void GTDCaptureSections::addWaitingFor(const Setup &setup, const Handlers &handlers, QVBoxLayout *form, Fields &fields)
{
    auto *waiting = addSection(form, setup.formWidget, L::Common::waitingFor(), 6, &fields.waitingSection);
    auto *waitingRow = new QHBoxLayout;
    fields.waitingFor = new QLineEdit(setup.data->waitingFor, setup.formWidget);
    fields.waitingFor->setObjectName(QStringLiteral("waitingFor"));
    fields.waitingFor->setAccessibleName(L::Common::waitingFor());
    fields.waitingFor->setPlaceholderText(L::Placeholder::whoOrWhatWaiting());
    QObject::connect(fields.waitingFor, &QLineEdit::textChanged, setup.host, handlers.edited);
    waitingRow->addWidget(fields.waitingFor, 1);
    fields.delegateMenu = new QToolButton(setup.formWidget);
    fields.delegateMenu->setObjectName(QStringLiteral("delegateMenu"));
    fields.delegateMenu->setAccessibleName(L::Common::waitingFor());
    fields.delegateMenu->setAutoRaise(true);
    fields.delegateMenu->setPopupMode(QToolButton::InstantPopup);
    fields.delegateMenu->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("person.crop.circle"), NamedColor::secondary(), 16)));
    // The menu starts empty but has to exist: the sheet clears and fills it through menu() without
    // a null test. The button owns it.
    fields.delegateMenu->setMenu(new QMenu(fields.delegateMenu));
    waitingRow->addWidget(fields.delegateMenu);
    waiting->addLayout(waitingRow);
}

// Both menus are created empty and filled by the sheet when its lists arrive. An entry shows a
// title and carries the id as item data, and the handlers are given that id.
void GTDCaptureSections::addLocation(const Setup &setup, const Handlers &handlers, QVBoxLayout *form, Fields &fields)
{
    auto *location = addSection(form, setup.formWidget, L::Common::location(), 12);
    auto *areaRow = new QHBoxLayout;
    auto *areaLabel = new QLabel(L::Common::area(), setup.formWidget);
    areaLabel->setFixedWidth(60);
    areaRow->addWidget(areaLabel);
    QComboBox *areaMenu = fields.areaMenu = new QComboBox(setup.formWidget);
    areaMenu->setObjectName(QStringLiteral("areaMenu"));
    areaMenu->setAccessibleName(L::Common::area());
    // activated fires for a choice by the user, not for setCurrentIndex(), so the sheet can refill
    // the menu and select an entry without being called back.
    QObject::connect(areaMenu, &QComboBox::activated, setup.host,
                     [areaMenu, chosen = handlers.areaChosen](int index) { chosen(areaMenu->itemData(index).toString()); });
    areaRow->addWidget(areaMenu, 1);
    location->addLayout(areaRow);
    auto *projectRow = new QHBoxLayout;
    auto *projectLabel = new QLabel(L::Common::project(), setup.formWidget);
    // The same width as the area label, so that the two menus line up.
    projectLabel->setFixedWidth(60);
    projectRow->addWidget(projectLabel);
    QComboBox *projectMenu = fields.projectMenu = new QComboBox(setup.formWidget);
    projectMenu->setObjectName(QStringLiteral("projectMenu"));
    projectMenu->setAccessibleName(L::Common::project());
    QObject::connect(projectMenu, &QComboBox::activated, setup.host, [projectMenu, chosen = handlers.projectChosen](int index) {
        chosen(projectMenu->itemData(index).toString());
    });
    projectRow->addWidget(projectMenu, 1);
    fields.newProjectButton = new QToolButton(setup.formWidget);
    fields.newProjectButton->setObjectName(QStringLiteral("newProjectButton"));
    fields.newProjectButton->setToolTip(L::Capture::newProjectTooltip());
    // The button shows just an icon, so its tooltip text also serves screen readers.
    fields.newProjectButton->setAccessibleName(fields.newProjectButton->toolTip());
    fields.newProjectButton->setAutoRaise(true);
    fields.newProjectButton->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("plus.circle"), setup.theme->accent(), 16)));
    QObject::connect(fields.newProjectButton, &QToolButton::clicked, setup.host, handlers.nameNewProject);
    projectRow->addWidget(fields.newProjectButton);
    // The naming row sits in the same layout as the project menu. The sheet's refresh() shows one
    // or the other, so they take turns in the same place.
    projectRow->addWidget(buildNewProjectRow(setup, handlers, fields), 1);
    location->addLayout(projectRow);
}

// Returns the row without placing it; the caller adds it to a layout. Typing reports through
// handlers.edited, which lets the sheet enable Create only while there is a title.
QWidget *GTDCaptureSections::buildNewProjectRow(const Setup &setup, const Handlers &handlers, Fields &fields)
{
    fields.newProjectRow = new QWidget(setup.formWidget);
    auto *naming = new QHBoxLayout(fields.newProjectRow);
    naming->setContentsMargins(0, 0, 0, 0);
    fields.newProjectTitle = new QLineEdit(fields.newProjectRow);
    fields.newProjectTitle->setObjectName(QStringLiteral("newProjectTitle"));
    fields.newProjectTitle->setAccessibleName(L::Placeholder::newProjectName());
    fields.newProjectTitle->setPlaceholderText(L::Placeholder::newProjectName());
    QObject::connect(fields.newProjectTitle, &QLineEdit::textChanged, setup.host, handlers.edited);
    naming->addWidget(fields.newProjectTitle, 1);
    fields.newProjectCreate = new QPushButton(L::Common::create(), fields.newProjectRow);
    fields.newProjectCreate->setObjectName(QStringLiteral("newProjectCreate"));
    // In a dialog, Return in a text line can press an auto-default button. Turning that off here
    // and for Cancel keeps Return in another field from creating a project or dropping the name.
    fields.newProjectCreate->setAutoDefault(false);
    QObject::connect(fields.newProjectCreate, &QPushButton::clicked, setup.host, handlers.createProject);
    naming->addWidget(fields.newProjectCreate);
    auto *cancelNaming = new QPushButton(L::Common::cancel(), fields.newProjectRow);
    cancelNaming->setObjectName(QStringLiteral("newProjectCancel"));
    cancelNaming->setAutoDefault(false);
    QObject::connect(cancelNaming, &QPushButton::clicked, setup.host, handlers.cancelNaming);
    naming->addWidget(cancelNaming);
    return fields.newProjectRow;
}

// The tags are joined with ", " for editing, and the sheet's readFields() splits them at the
// commas again. No handler is connected, as nothing else shown depends on the tags; the text is
// picked up at the next read.
void GTDCaptureSections::addTags(const Setup &setup, QVBoxLayout *form, Fields &fields)
{
    auto *tags = addSection(form, setup.formWidget, L::Capture::tagsCommaSeparated(), 6);
    fields.tags = new QLineEdit(setup.data->tags.join(QStringLiteral(", ")), setup.formWidget);
    fields.tags->setObjectName(QStringLiteral("captureTags"));
    fields.tags->setAccessibleName(L::Capture::tagsCommaSeparated());
    fields.tags->setPlaceholderText(L::Placeholder::tagsExample());
    tags->addWidget(fields.tags);
}

// The section has no caption, because the boxes carry their own text. Neither box is connected to
// a handler: the sheet reads them along with the other controls. The evergreen box is made for
// projects, so for a task its pointer stays null.
void GTDCaptureSections::addFocus(const Setup &setup, QVBoxLayout *form, Fields &fields)
{
    auto *focus = addSection(form, setup.formWidget, QString(), 12);
    fields.focus = new QCheckBox(L::Common::focus(), setup.formWidget);
    fields.focus->setObjectName(QStringLiteral("focusCheck"));
    fields.focus->setChecked(setup.data->isFocus);
    fields.focus->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("star.fill"), setup.theme->statusFocus(), 14)));
    focus->addWidget(fields.focus);
    if (setup.itemType == CaptureItemType::project) {
        fields.evergreen = new QCheckBox(L::Capture::evergreenProject() + QStringLiteral("\n")
                                             + L::Capture::ongoingNeverCompletes(),
                                         setup.formWidget);
        fields.evergreen->setObjectName(QStringLiteral("evergreenCheck"));
        // The visible text has two lines, name and explanation; assistive tools are given the name
        // alone.
        fields.evergreen->setAccessibleName(L::Capture::evergreenProject());
        fields.evergreen->setChecked(setup.data->isEvergreen);
        fields.evergreen->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("infinity"), setup.theme->statusSuccess(), 14)));
        focus->addWidget(fields.evergreen);
    }
}
