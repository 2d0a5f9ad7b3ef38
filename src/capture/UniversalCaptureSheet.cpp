/*
 * Runs the capture form from its first showing to a created item. Handlers store a choice in a
 * member such as m_areaId or m_effort and call refresh(), which works out what is shown and
 * enabled; the remaining fields are read from their widgets by input(). loadData() fetches the
 * choices on two threads, and applyChoices() and applyCalendars() put them in place back on the
 * GUI thread, in whichever order they arrive. save() hands a snapshot from input() to
 * UniversalCaptureWrites, and finishSave() either gives the form back with an error or leaves
 * through cancel(). m_loading, m_saving and m_saved decide which of these steps may run.
 */
#include "capture/UniversalCaptureSheet.h"

#include "base/L.h"
#include "capture/CaptureChip.h"
#include "capture/CaptureStyle.h"
#include "capture/CaptureTagsSection.h"
#include "capture/CaptureText.h"
#include "capture/UniversalCaptureColumns.h"
#include "capture/UniversalCaptureLoadingPage.h"
#include "capture/UniversalCaptureWrites.h"
#include "data/GTDChangeInfo.h"
#include "kit/Contrast.h"
#include "kit/NamedColor.h"
#include "kit/ReadableLabel.h"
#include "kit/RepeatPickerView.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <thread>
#include <utility>

namespace {

// The minimum size is worked out from these two as well (720 x 460), so changing one also moves
// the lower bound.
constexpr int kSheetWidth = 760;
constexpr int kSheetHeight = 520;

} // namespace

UniversalCaptureSheet::UniversalCaptureSheet(Options options, QWidget *parent)
    : QWidget(parent), m_options(std::move(options))
{
    setObjectName(QStringLiteral("UniversalCaptureSheet"));
    setAccessibleName(m_options.isProject ? L::Areas::newProject() : L::Capture::title());
    // Drawn for 760 x 520; a host with a menu bar or a larger page may give
    // it a little less or more.
    setMinimumSize(kSheetWidth - 40, kSheetHeight - 60);
    resize(kSheetWidth, kSheetHeight);
    setAttribute(Qt::WA_StyledBackground, false);
    // The areas, projects and tags offered follow what halvornd announces
    // (an area added elsewhere) while the sheet is shown; what the user
    // chose stays chosen.
    NotificationCenter::instance().observe(gtdDataDidChange, this, [this](const Notification &) {
        // The flags are read inside the hop to the GUI thread, where they are also written, so the
        // decision to reload rests on their state at that moment.
        runOnMain(this, [this] {
            if (isVisible() && !m_loading && !m_saving && !m_saved)
                loadData();
        });
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    layout->addWidget(m_pages);

    // The order of the two addWidget() calls fixes the page numbers: 0 is the loading page and 1
    // the form. applyChoices() turns to page 1 by number.
    m_loadingPage = new UniversalCaptureLoadingPage(m_pages);
    m_pages->addWidget(m_loadingPage);
    m_pages->addWidget(buildForm());
    m_pages->setCurrentIndex(0);
    // Lets changeEvent() queue a refresh(). A palette change that came earlier would reach
    // refresh() while m_create and the controls it uses are not set yet.
    m_built = true;
    refresh();
}

UniversalCaptureSheet::~UniversalCaptureSheet() = default;

QSize UniversalCaptureSheet::sizeHint() const
{
    return QSize(kSheetWidth, kSheetHeight);
}

QList<QPair<QString, QString>> UniversalCaptureSheet::effortOptions()
{
    // The value is what is stored and sent, the label only what is shown. Values are matched as
    // exact text, so a new entry has to be written in the same h:mm form.
    return {{QStringLiteral("15m"), QStringLiteral("0:15")}, {QStringLiteral("30m"), QStringLiteral("0:30")},
            {QStringLiteral("1h"), QStringLiteral("1:00")},  {QStringLiteral("2h"), QStringLiteral("2:00")},
            {QStringLiteral("4h"), QStringLiteral("4:00")},  {QStringLiteral("6h"), QStringLiteral("6:00")},
            {QStringLiteral("8h"), QStringLiteral("8:00")}};
}

QString UniversalCaptureSheet::effortDisplayLabel(const std::optional<QString> &effort)
{
    if (!effort)
        return L::Common::none();
    // For example "1:00" gives "1h", while "0:45", which is not offered, falls through the loop
    // and is shown as it is.
    for (const auto &option : effortOptions()) {
        if (option.second == *effort)
            return option.first;
    }
    return *effort;
}

QWidget *UniversalCaptureSheet::buildForm()
{
    auto *form = new QWidget(m_pages);
    form->setObjectName(QStringLiteral("captureForm"));
    auto *stack = new QVBoxLayout(form);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);
    stack->addWidget(buildHeader());

    // setSaving() disables only this part and the footer's buttons. The header lies outside it, so
    // its close button stays live during a Create and cancel() has to test m_saving itself.
    m_body = new QWidget(form);
    auto *columns = new QHBoxLayout(m_body);
    columns->setContentsMargins(16, 16, 16, 16);
    columns->setSpacing(20);
    QWidget *left = UniversalCaptureColumns::buildLeft(m_body, m_options.isProject, m_controls);
    // The widths are fixed: 420 + 260, two margins of 16 and two gaps of 20 make 752 before the
    // dividing line, which nearly fills the 760 of the sheet. Widening one column means narrowing
    // the other or raising kSheetWidth.
    left->setFixedWidth(420);
    QWidget *right = UniversalCaptureColumns::buildRight(m_body, m_options.isProject, m_controls);
    right->setFixedWidth(260);
    // Has to follow both build calls, because it dereferences the controls they leave in
    // m_controls.
    connectControls();
    columns->addWidget(left, 0, Qt::AlignTop);
    columns->addWidget(UniversalCaptureColumns::line(m_body, Qt::Vertical));
    columns->addWidget(right, 0, Qt::AlignTop);
    stack->addWidget(m_body, 1);
    stack->addWidget(UniversalCaptureColumns::line(form, Qt::Horizontal));
    stack->addWidget(buildFooter());
    return form;
}

void UniversalCaptureSheet::connectControls()
{
    const UniversalCaptureControls &c = m_controls;
    connect(c.title, &QLineEdit::textChanged, this, &UniversalCaptureSheet::refresh);
    const QStringList states = UniversalCaptureColumns::states();
    // Chips and states are paired by position, so states() must have an entry for each chip, in
    // the same order. The state is copied into the lambda because the list is local to this
    // method.
    for (qsizetype i = 0; i < c.stateChips.size(); ++i)
        connect(c.stateChips.at(i), &CaptureChip::clicked, this, [this, state = states.at(i)] { setState(state); });
    connect(c.advanced, &QToolButton::toggled, this, &UniversalCaptureSheet::refresh);
    connect(c.repeatPicker, &RepeatPickerView::settingsChanged, this,
            [this](const RepeatSettings &settings) { m_repeat = settings; });
    // activated comes only from a choice made by the user. Filling the menu again after a load
    // therefore does not write to m_areaId or drop the chosen project.
    connect(c.areaMenu, &QComboBox::activated, this, [this](int index) {
        m_areaId = m_controls.areaMenu->itemData(index).toString();
        onAreaChanged();
    });
    // One test covers the whole group: the new-project button, field and buttons are taken to
    // exist whenever the project menu does.
    if (c.projectMenu) {
        connect(c.projectMenu, &QComboBox::activated, this,
                [this](int index) { m_projectId = m_controls.projectMenu->itemData(index).toString(); });
        connect(c.newProjectButton, &QToolButton::clicked, this, [this] {
            m_creatingProject = true;
            refresh();
            m_controls.newProjectTitle->setFocus();
        });
        connect(c.newProjectTitle, &QLineEdit::textChanged, this, &UniversalCaptureSheet::refresh);
        c.newProjectTitle->installEventFilter(this);
        connect(c.newProjectCreate, &QPushButton::clicked, this, &UniversalCaptureSheet::createProjectAndSelect);
        connect(c.newProjectCancel, &QPushButton::clicked, this, [this] {
            m_creatingProject = false;
            m_controls.newProjectTitle->clear();
            refresh();
        });
    }
    connect(c.hasScheduled, &QCheckBox::toggled, this, &UniversalCaptureSheet::refresh);
    connect(c.hasDeadline, &QCheckBox::toggled, this, &UniversalCaptureSheet::refresh);
    if (c.effortButton) {
        QMenu *menu = c.effortButton->menu();
        // Filled at each opening, so the check mark follows m_effort without refresh() having to
        // touch the menu.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { fillEffortMenu(menu); });
    }
    connect(c.createEvent, &QCheckBox::toggled, this, &UniversalCaptureSheet::refresh);
    c.tags->newTagField()->installEventFilter(this);
}

void UniversalCaptureSheet::fillEffortMenu(QMenu *menu)
{
    // Also deletes the actions the menu owns, and their connections with them, so repeated
    // openings do not pile up entries or handlers.
    menu->clear();
    QAction *none = menu->addAction(L::Capture::dateNone());
    none->setCheckable(true);
    none->setChecked(!m_effort);
    connect(none, &QAction::triggered, this, [this] { setEffort(std::nullopt); });
    menu->addSeparator();
    for (const auto &option : effortOptions()) {
        QAction *action = menu->addAction(option.first);
        action->setCheckable(true);
        // An empty optional equals no value, so without an effort none of these is checked and
        // only the first entry is.
        action->setChecked(m_effort == option.second);
        const QString value = option.second;
        connect(action, &QAction::triggered, this, [this, value] { setEffort(value); });
    }
}

QWidget *UniversalCaptureSheet::buildHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("captureHeader"));
    header->setAttribute(Qt::WA_StyledBackground);
    // The selector names the header so that its children do not take on the background. The 12px
    // corners match the outline drawn in paintEvent(); change them together.
    header->setStyleSheet(QStringLiteral("#captureHeader { background: %1; border-top-left-radius: 12px; "
                                         "border-top-right-radius: 12px; }")
                              .arg(CaptureStyle::rgba(NamedColor::secondary(), 0.15)));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(12, 10, 12, 10);
    const bool project = m_options.isProject;
    row->addWidget(CaptureStyle::symbol(project ? QStringLiteral("folder.badge.plus") : QStringLiteral("plus.circle.fill"),
                                        project ? NamedColor::pink() : NamedColor::green(), 18, header));
    auto *heading = new QLabel(project ? L::Areas::newProject() : L::Capture::title(), header);
    heading->setObjectName(QStringLiteral("captureHeading"));
    heading->setFont(TextStyle::headline());
    row->addWidget(heading);
    row->addStretch(1);
    // In a project sheet m_focusSwitch stays null, which refresh() tests for. m_isFocus is changed
    // only by this switch, so a project is always sent without focus.
    if (!project) {
        m_focusSwitch = new QToolButton(header);
        m_focusSwitch->setObjectName(QStringLiteral("focusSwitch"));
        m_focusSwitch->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_focusSwitch->setFont(TextStyle::caption());
        m_focusSwitch->setCheckable(true);
        // clicked rather than toggled: refresh() calls setChecked(), and a handler on toggled
        // would answer that call too and flip m_isFocus again.
        connect(m_focusSwitch, &QToolButton::clicked, this, [this] {
            m_isFocus = !m_isFocus;
            refresh();
        });
        row->addWidget(m_focusSwitch);
    }
    auto *close = new QToolButton(header);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setAccessibleName(L::Capture::cancel());
    close->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("xmark.circle.fill"), NamedColor::secondary(), 18)));
    close->setAutoRaise(true);
    connect(close, &QToolButton::clicked, this, &UniversalCaptureSheet::cancel);
    row->addWidget(close);
    return header;
}

QWidget *UniversalCaptureSheet::buildFooter()
{
    auto *footer = new QWidget(this);
    auto *row = new QHBoxLayout(footer);
    row->setContentsMargins(12, 10, 12, 10);
    // Red, darkened or lightened until it reads (4.5:1) in either theme.
    m_error = new ReadableLabel(QString(), NamedColor::red(), footer);
    m_error->setObjectName(QStringLiteral("captureError"));
    m_error->setWordWrap(true);
    m_error->setFont(TextStyle::caption());
    m_error->hide();
    row->addWidget(m_error, 1);
    // The hidden error label takes no room in the row. This spacer then takes the free width and
    // keeps the buttons at the right edge; once the label shows, its stretch of 1 wins.
    row->addStretch(0);
    m_cancel = new QPushButton(L::Capture::cancel(), footer);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, &UniversalCaptureSheet::cancel);
    m_create = new QPushButton(L::Capture::create(), footer);
    m_create->setObjectName(QStringLiteral("createButton"));
    m_create->setMinimumWidth(80);
    // arg() with four values fills the places by number, not by position: %4, the text colour
    // worked out for the orange, appears before %2 and %3, the faded pair for the disabled button.
    m_create->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %4; border-radius: 6px; padding: 5px 14px; }"
                                           "QPushButton:disabled { background: %2; color: %3; }")
                                .arg(NamedColor::orange().name(), CaptureStyle::rgba(NamedColor::orange(), 0.35),
                                     CaptureStyle::rgba(NamedColor::white(), 0.7),
                                     Contrast::textOn(NamedColor::orange()).name()));
    connect(m_create, &QPushButton::clicked, this, &UniversalCaptureSheet::save);
    row->addWidget(m_cancel);
    row->addWidget(m_create);
    return footer;
}

void UniversalCaptureSheet::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored, and needs no new load.
    if (!event->spontaneous()) {
        // The labels' colours as they read where the sheet now shows.
        refresh();
        // Keys typed before the form appears go to the loading page, and applyChoices() moves them
        // into the title. m_loading never becomes true again, so on later shows the form stays in
        // view while its choices are reloaded.
        if (m_loading)
            m_loadingPage->setFocus();
        loadData();
    }
}

void UniversalCaptureSheet::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A change of theme: the coloured labels are worked out again for the
    // new surfaces, once every child has its new palette.
    if (event->type() == QEvent::PaletteChange && m_built)
        QMetaObject::invokeMethod(this, &UniversalCaptureSheet::refresh, Qt::QueuedConnection);
}

void UniversalCaptureSheet::loadData()
{
    // Each load takes the next number, and an answer is dropped unless its number is still the
    // newest. If load 3 starts while load 2 is waiting, the answers to 2 are ignored even when
    // they come last, so old lists cannot replace newer ones.
    const int generation = ++m_loadGeneration;
    m_loadingCalendars = true;
    // Threads of their own: the shared pool may be taken by other requests
    // waiting for a stalled halvornd, and the form must not wait behind them.
    // halvornd's choices show the form; the bridge's calendars fill the
    // calendar menu when they come, so a bridge still starting (it may take
    // a while to list its calendars) or stalled never holds the form back.
    std::thread([this, guard = QPointer<UniversalCaptureSheet>(this), generation] {
        // Blocks this thread and touches nothing of the sheet. `this` is only passed along here;
        // it is used on the GUI thread, after the guard has shown that the sheet still exists.
        const CaptureChoices choices = CaptureChoices::loadUniversal();
        runOnMain(guard, [guard, this, choices, generation] {
            if (!guard)
                return;
            if (generation != m_loadGeneration)
                return;
            applyChoices(choices);
        });
    }).detach();
    std::thread([this, guard = QPointer<UniversalCaptureSheet>(this), generation] {
        // Shares the generation with the other thread. When a newer load has begun this answer is
        // dropped as well, and m_loadingCalendars stays true until the newer one arrives.
        const QList<CalendarInfo> calendars = CaptureChoices::loadCalendars();
        runOnMain(guard, [guard, this, calendars, generation] {
            if (!guard)
                return;
            if (generation != m_loadGeneration)
                return;
            applyCalendars(calendars);
        });
    }).detach();
}

void UniversalCaptureSheet::applyChoices(const CaptureChoices &choices)
{
    m_areas = choices.areas;
    m_projects = choices.projects;
    m_controls.tags->setAvailableTags(choices.tags);
    const QString previousArea = m_areaId;
    if (m_options.presetAreaId)
        m_areaId = *m_options.presetAreaId;
    if (m_options.presetProjectId)
        m_projectId = *m_options.presetProjectId;
    else if (!m_loading && m_areaId != previousArea)
        onAreaChanged();
    // Remembered before the flag is cleared, because only the first load may move typed keys and
    // the focus. A later reload must not pull the user out of another field.
    const bool first = m_loading;
    // Has to be cleared before the save() at the end of this method, which returns at once while
    // m_loading is set.
    m_loading = false;
    UniversalCaptureColumns::fillAreaMenu(m_controls.areaMenu, m_areas, m_areaId);
    UniversalCaptureColumns::fillProjectMenu(m_controls.projectMenu, m_projects, m_areaId, m_projectId);
    m_pages->setCurrentIndex(1);
    refresh();
    if (first) {
        // Inserting text emits textChanged, which runs refresh() and so brings the Create button
        // up to date before it is tested below.
        m_controls.title->insert(m_loadingPage->takeTyped());
        m_controls.title->setFocus();
    }
    Q_EMIT loaded();
    // A Create asked for on the loading page has to wait until the typed title is in place. With a
    // blank title the button is disabled and nothing is sent.
    if (m_loadingPage->takeCreateAsked() && m_create->isEnabled())
        save();
}

void UniversalCaptureSheet::applyCalendars(const QList<CalendarInfo> &calendars)
{
    m_calendars = calendars;
    m_loadingCalendars = false;
    // Read before clear(), which would lose it. The choice is kept by calendar id, not by
    // position, since the new list may be longer, shorter or in another order.
    const QString chosenCalendar = m_controls.calendarMenu->currentData().toString();
    m_controls.calendarMenu->clear();
    m_controls.calendarMenu->addItem(L::Capture::select(), QString());
    for (const CalendarInfo &calendar : m_calendars)
        m_controls.calendarMenu->addItem(calendar.title, calendar.id);
    // findData() gives -1 when the chosen calendar is no longer listed. The menu then falls back
    // to entry 0, whose empty id means that no calendar is chosen.
    const int kept = m_controls.calendarMenu->findData(chosenCalendar);
    m_controls.calendarMenu->setCurrentIndex(kept < 0 ? 0 : kept);
    // When the calendars arrive before the choices, the form is still hidden and applyChoices()
    // will refresh it.
    if (!m_loading)
        refresh();
}

void UniversalCaptureSheet::onAreaChanged()
{
    if (!m_projectId.isEmpty()) {
        // A project is kept only if it is still listed and belongs to the area now chosen. Moving
        // from area A to area B clears a project of A, so the item is not sent with an area and a
        // project that do not match.
        const auto it = std::find_if(m_projects.begin(), m_projects.end(),
                                     [this](const GTDProjectRef &p) { return p.id == m_projectId; });
        if (it == m_projects.end() || it->areaId != m_areaId)
            m_projectId.clear();
    }
    UniversalCaptureColumns::fillProjectMenu(m_controls.projectMenu, m_projects, m_areaId, m_projectId);
    refresh();
}

void UniversalCaptureSheet::setState(const QString &state)
{
    m_state = state;
    refresh();
}

void UniversalCaptureSheet::setEffort(const std::optional<QString> &effort)
{
    m_effort = effort;
    refresh();
}

// Works only from the members and the state of the controls, so it can be repeated freely once the
// form is built. A handler has to change its member first and call this afterwards.
void UniversalCaptureSheet::refresh()
{
    for (CaptureChip *chip : m_controls.stateChips)
        chip->setSelected(chip->objectName() == QStringLiteral("stateChip:") + m_state);
    if (m_focusSwitch) {
        m_focusSwitch->setChecked(m_isFocus);
        const QColor ink = m_isFocus ? NamedColor::yellow() : NamedColor::secondary();
        m_focusSwitch->setText(m_isFocus ? L::Tasks::focused() : L::Capture::focus());
        m_focusSwitch->setAccessibleName(m_focusSwitch->text());
        m_focusSwitch->setIcon(QIcon(SymbolIcon::pixmap(m_isFocus ? QStringLiteral("star.fill") : QStringLiteral("star"), ink, 12)));
        // The label in the switch's colour as it reads on its tint.
        QColor tint = ink;
        // These alphas have to equal the ones given to rgba() below: readableOn() picks the text
        // colour for this tint, and the style sheet paints the other.
        tint.setAlphaF(m_isFocus ? 0.2f : 0.15f);
        m_focusSwitch->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 6px; "
                                                    "padding: 4px 10px; }")
                                         .arg(CaptureStyle::readableOn(ink, tint, m_focusSwitch).name(),
                                              CaptureStyle::rgba(ink, m_isFocus ? 0.2 : 0.15)));
    }
    const bool advanced = m_controls.advanced->isChecked();
    m_controls.advanced->setIcon(QIcon(SymbolIcon::pixmap(advanced ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                                  NamedColor::secondary(), 10)));
    m_controls.advanced->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; background: transparent; }")
                                  .arg(CaptureStyle::readableOn(NamedColor::secondary(), QColor(), m_controls.advanced).name()));
    // Folding the section only hides it. input() does not look at this switch, so what was set
    // inside is still sent.
    m_controls.advancedContent->setVisible(advanced);
    if (m_controls.projectSection) {
        // A project made from this row is filed in m_areaId, and createProjectAndSelect() does
        // nothing without one, so the section waits for an area.
        m_controls.projectSection->setVisible(!m_areaId.isEmpty());
        m_controls.newProjectButton->setVisible(!m_creatingProject);
        m_controls.newProjectRow->setVisible(m_creatingProject);
        m_controls.newProjectCreate->setEnabled(!m_controls.newProjectTitle->text().isEmpty());
    }
    m_controls.scheduled->setVisible(m_controls.hasScheduled->isChecked());
    m_controls.deadline->setVisible(m_controls.hasDeadline->isChecked());
    if (m_controls.effortButton) {
        const QColor ink = m_effort ? NamedColor::purple() : NamedColor::secondary();
        // The arrow stands in for the usual menu indicator, which the style sheet below removes.
        m_controls.effortButton->setText(effortDisplayLabel(m_effort) + QStringLiteral("  \u2195"));
        QColor tint = NamedColor::secondary();
        tint.setAlphaF(0.15f);
        m_controls.effortButton->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 5px; "
                                                     "padding: 4px 8px; } QToolButton::menu-indicator { image: none; }")
                                          .arg(CaptureStyle::readableOn(ink, tint, m_controls.effortButton).name(),
                                               CaptureStyle::rgba(NamedColor::secondary(), 0.15)));
    }
    // Unticking both dates hides the section but leaves createEvent ticked, and input() still
    // reports it. It is calendarEvent() in UniversalCaptureSaver that asks for no event without a
    // date.
    m_controls.calendarSection->setVisible(m_controls.hasScheduled->isChecked() || m_controls.hasDeadline->isChecked());
    m_controls.eventRows->setVisible(m_controls.createEvent->isChecked());
    // Return in keyPressEvent() relies on this state too, so the conditions should stay in step
    // with the test at the top of save().
    m_create->setEnabled(!m_saving && CaptureText::hasTitle(m_controls.title->text()));
}

UniversalCaptureInput UniversalCaptureSheet::input() const
{
    UniversalCaptureInput in;
    in.isProject = m_options.isProject;
    in.title = m_controls.title->text();
    in.description = m_controls.description ? m_controls.description->toPlainText() : QString();
    in.state = m_state;
    in.outcome = m_controls.outcome->text();
    in.areaId = m_areaId;
    in.projectId = m_options.isProject ? QString() : m_projectId;
    in.hasScheduled = m_controls.hasScheduled->isChecked();
    // The fields hold a date only. The time becomes the first moment of that day in local time,
    // and hasScheduled and hasDeadline tell whether the dates count at all.
    in.scheduled = m_controls.scheduled->date().startOfDay();
    in.hasDeadline = m_controls.hasDeadline->isChecked();
    in.deadline = m_controls.deadline->date().startOfDay();
    in.effort = m_options.isProject ? std::nullopt : m_effort;
    in.isFocus = m_isFocus;
    in.isEvergreen = m_controls.evergreen && m_controls.evergreen->isChecked();
    in.tags = m_controls.tags->selectedTags();
    in.repeat = m_repeat;
    in.createCalendarEvent = m_controls.createEvent->isChecked();
    in.calendarId = m_controls.calendarMenu->currentData().toString();
    in.calendars = m_calendars;
    in.eventTime = m_controls.eventTime->time();
    in.eventDuration = m_controls.eventDuration->currentData().toInt();
    return in;
}

void UniversalCaptureSheet::save()
{
    // Tested again here because the Create button is not the only way in: save() is public and can
    // be called whatever the button shows.
    if (m_saving || m_loading || !CaptureText::hasTitle(m_controls.title->text()))
        return;
    // Taken before anything is disabled and passed on by value, so the request holds the fields as
    // they were when Create was pressed.
    const UniversalCaptureInput in = input();
    m_error->hide();
    setSaving(true);
    UniversalCaptureWrites::save(this, in, [this, title = CaptureText::foldedTitle(in.title)](
                                               const UniversalCaptureWrites::Saved &saved) { finishSave(saved, title); });
}

void UniversalCaptureSheet::setSaving(bool saving)
{
    m_saving = saving;
    m_body->setEnabled(!saving);
    m_cancel->setEnabled(!saving);
    // Sets the Create button as well. Enabling it directly would ignore a blank title.
    refresh();
}

void UniversalCaptureSheet::finishSave(const UniversalCaptureWrites::Saved &saved, const QString &title)
{
    // Has to come first: cancel() returns while m_saving is set, so the sheet could not close at
    // the end of this method.
    setSaving(false);
    Q_EMIT saveFinished(saved.created);
    const bool project = m_options.isProject;
    if (!saved.created) {
        // Not created (or not yet: halvornd did not answer in time, and may
        // still create it): everything typed stays for another try.
        if (saved.unanswered)
            m_error->setText(project ? L::Capture::projectUnanswered() : L::Capture::taskUnanswered());
        else
            m_error->setText(project ? L::Capture::projectNotCreated() : L::Capture::taskNotCreated());
        m_error->show();
        m_controls.title->setFocus();
        return;
    }
    // The sheet is done with: its own announcement loads nothing again.
    m_saved = true;
    UniversalCaptureWrites::announceCreated(this, saved.eventCreated, title);
    if (m_options.onSave)
        m_options.onSave();
    // The common way out, so after a successful save onCancel runs too, following onSave. A host
    // cannot take onCancel to mean that nothing was created.
    cancel();
}

void UniversalCaptureSheet::cancel()
{
    if (m_saving)
        return;
    // Without a callback the sheet closes the window it sits in, or itself when it is the window.
    if (m_options.onCancel)
        m_options.onCancel();
    else if (window() != this)
        window()->close();
    else
        close();
}

void UniversalCaptureSheet::createProjectAndSelect()
{
    const QString title = m_controls.newProjectTitle->text();
    if (title.isEmpty() || m_areaId.isEmpty() || m_saving)
        return;
    // Keeps a second press or Return from starting another request while this one runs. The
    // callback enables the row again on either outcome.
    m_controls.newProjectRow->setEnabled(false);
    // The row's button is passed as the action, not the sheet, so this request is told apart from
    // the sheet's own Create when one of them is repeated.
    UniversalCaptureWrites::createProject(this, m_controls.newProjectCreate, title, m_areaId,
                                          [this](const UniversalCaptureWrites::ProjectMade &made) {
        m_controls.newProjectRow->setEnabled(true);
        // The row stays open with its title, ready for another try, and the project chosen earlier
        // is untouched.
        if (!made.id) {
            m_error->setText(made.unanswered ? L::Capture::projectUnanswered() : L::Capture::projectNotCreated());
            m_error->show();
            return;
        }
        m_error->hide();
        // Set before the menu is filled below, which takes the id to select. If no fresh list
        // came, the old one stays, and input() still sends the new id.
        m_projectId = *made.id;
        m_creatingProject = false;
        m_controls.newProjectTitle->clear();
        if (made.projects)
            m_projects = *made.projects;
        UniversalCaptureColumns::fillProjectMenu(m_controls.projectMenu, m_projects, m_areaId, m_projectId);
        refresh();
    });
}

bool UniversalCaptureSheet::eventFilter(QObject *watched, QEvent *event)
{
    // Return in the new-tag and new-project fields belongs to them and never
    // reaches the sheet's Create.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Modifiers are not looked at, so Return with Ctrl or Shift is taken here as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == m_controls.tags->newTagField()) {
                m_controls.tags->addNewTag();
                return true;
            }
            if (watched == m_controls.newProjectTitle) {
                createProjectAndSelect();
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void UniversalCaptureSheet::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (key == Qt::Key_Escape) {
        cancel();
        return;
    }
    // Seen here only when the focused child leaves the key unhandled. It is consumed even while
    // Create is disabled, so it does not travel on to the host window.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        if (m_create->isEnabled())
            save();
        return;
    }
    QWidget::keyPressEvent(event);
}

void UniversalCaptureSheet::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The one-pixel pen is centred on the path. With the half-pixel inset, a sheet 760 wide has
    // its sides at 0.5 and 759.5, so the line fills the outermost pixels instead of being cut in
    // half at the edge.
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    painter.fillPath(path, palette().color(QPalette::Window));
    painter.setPen(QPen(QColor(NamedColor::secondary().red(), NamedColor::secondary().green(),
                               NamedColor::secondary().blue(), 77),
                        1));
    painter.drawPath(path);
}

#include "moc_UniversalCaptureSheet.cpp"
