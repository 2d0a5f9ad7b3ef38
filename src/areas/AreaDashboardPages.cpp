/*
 * Builds the page of each dashboard tab and stores the widgets that later show data in the
 * dashboard's own members. The pages start without figures; what is fixed here is the layout, the
 * texts known beforehand and the connections. Clicks and signals lead back to the dashboard, which
 * opens a sheet, changes the tab or reloads. The connected functions capture the dashboard and not
 * this builder, so they do not need the builder once the pages exist.
 */
#include "areas/AreaDashboardPages.h"

#include "areas/AreaActions.h"
#include "areas/AreaDashboard.h"
#include "areas/AreaProjectsPane.h"
#include "areas/AreaReferencesSection.h"
#include "areas/AreaStandaloneList.h"
#include "areas/AreaVelocityBars.h"
#include "areas/CompactCalendarView.h"
#include "areas/VelocityStat.h"
#include "base/L.h"
#include "capture/GTDQuickCapture.h"
#include "clarify/UniversalTaskEditSheet.h"
#include "kit/CollapsibleCard.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TaskContextMenu.h"
#include "kit/TaskMenuData.h"
#include "kit/TextStyle.h"
#include "platform/Defaults.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One key without an area id, so folding the velocity section in one area folds it for all.
const QString velocityKey = QStringLiteral("areas.section.velocity");

// Runs an action when the card it watches is clicked.
class DashboardCardClick : public QObject
{
public:
    // The parent is meant to be the watched card, so that the filter lives exactly as long as the
    // card does.
    DashboardCardClick(std::function<void()> action, QObject *parent)
        : QObject(parent)
        , m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        // Acts on the release of the left button and consumes it; other events pass on to the
        // card. The labels inside a card do not handle the mouse, so a click on them reaches the
        // card as well.
        if (event->type() == QEvent::MouseButtonRelease
            && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
            m_action();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_action;
};

} // namespace

// Keeps a plain pointer and takes no ownership; the dashboard must be there for as long as pages
// are being built.
AreaDashboardPages::AreaDashboardPages(AreaDashboard *dashboard)
    : m_dashboard(dashboard)
{
}

// A plain frame line is drawn in the widget's foreground role, so setting that role to Mid gives
// it a muted colour that follows the palette.
QFrame *AreaDashboardPages::rule(QWidget *parent)
{
    auto *rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setForegroundRole(QPalette::Mid);
    return rule;
}


// The label comes back without text. The calendar page sets its title at once; the projects, tasks
// and delegates titles are kept in dashboard members and start out blank.
QLabel *AreaDashboardPages::tabTitle(QWidget *page, const QString &name)
{
    auto *title = new QLabel(page);
    title->setObjectName(name);
    title->setFont(TextStyle::scaled(17, QFont::DemiBold));
    return title;
}

// The page is made without a parent, so the caller has to put it into a widget that takes it over.
QWidget *AreaDashboardPages::page(AreaTab tab)
{
    AreaDashboard *const d = m_dashboard;
    auto *page = new QWidget;
    // Must be installed before the switch, because calendarTab adds its parts straight to the
    // page's layout.
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    switch (tab) {
    case AreaTab::overview: layout->addWidget(overview(page)); break;
    case AreaTab::calendar: calendarTab(page); break;
    case AreaTab::projects: {
        auto *header = new QHBoxLayout;
        d->m_projectsTitle = tabTitle(page, QStringLiteral("areaProjectsTitle"));
        header->addWidget(d->m_projectsTitle);
        header->addStretch(1);
        // The button runs the dashboard's own function, and the sheet it returns is not needed
        // here.
        header->addWidget(actionButton(page, QStringLiteral("areaNewProject"), L::text(QStringLiteral("areas.newProject")),
                                       QStringLiteral("plus"), [d] { d->openNewProject(); }));
        layout->addLayout(header);
        d->m_noProjects = new QLabel(L::text(QStringLiteral("areas.noProjectsInArea")), page);
        d->m_noProjects->setObjectName(QStringLiteral("areaNoProjects"));
        d->m_noProjects->setFont(TextStyle::scaled(12));
        d->m_noProjects->setForegroundRole(QPalette::PlaceholderText);
        // Hidden at first, so that the page does not claim the area has no projects before any
        // have been loaded.
        d->m_noProjects->hide();
        layout->addWidget(d->m_noProjects);
        d->m_projectsPane = new AreaProjectsPane(d->m_area.id, page);
        QObject::connect(d->m_projectsPane, &AreaProjectsPane::reloadRequested, d, &AreaDashboard::reload);
        // Passes the pane's signal straight on as the dashboard's own, so the areas list hears of
        // it without a reload of this dashboard.
        QObject::connect(d->m_projectsPane, &AreaProjectsPane::areasRefreshRequested, d, &AreaDashboard::refreshRequested);
        QObject::connect(d->m_projectsPane, &AreaProjectsPane::editProjectRequested, d,
                [d](const DashboardProject &project) { d->openEditProject(project); });
        // The pane takes all height that is left, which is why this tab gets no stretch at the
        // end.
        layout->addWidget(d->m_projectsPane, 1);
        break;
    }
    case AreaTab::tasks: layout->addWidget(tasksTab(page)); break;
    case AreaTab::references: layout->addWidget(new AreaReferencesSection(d->m_area.id, page), 1); break;
    case AreaTab::delegates:
        d->m_delegatesTitle = tabTitle(page, QStringLiteral("areaDelegatesTitle"));
        layout->addWidget(d->m_delegatesTitle);
        // An empty container with its own layout, so the delegate rows can be replaced without
        // touching the title or the empty state around them.
        d->m_delegateRows = new QWidget(page);
        d->m_delegateRows->setObjectName(QStringLiteral("areaDelegateRows"));
        new QVBoxLayout(d->m_delegateRows);
        d->m_delegateRows->layout()->setContentsMargins(0, 0, 0, 0);
        d->m_delegateRows->layout()->setSpacing(8);
        layout->addWidget(d->m_delegateRows);
        d->m_noDelegates = emptyState(page, QStringLiteral("person.2.fill"), L::text(QStringLiteral("areas.noDelegatesForArea")),
                                   QString());
        layout->addWidget(d->m_noDelegates);
        break;
    }
    // Pushes the content of the other tabs to the top. The references and projects already hold a
    // widget that fills the page, and a stretch would take part of its height.
    if (tab != AreaTab::references && tab != AreaTab::projects)
        layout->addStretch(1);
    return page;
}

// The velocity section stands above a row of three count cards, each of which leads to the tab it
// counts.
QWidget *AreaDashboardPages::overview(QWidget *page)
{
    AreaDashboard *const d = m_dashboard;
    auto *block = new QWidget(page);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    // Made before the collapsible card because it is handed to that card as its content further
    // down.
    auto *velocity = new QWidget;
    auto *row = new QHBoxLayout(velocity);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    d->m_completed = new VelocityStat(L::text(QStringLiteral("areas.completed")), QStringLiteral("checkmark.circle.fill"),
                                   NamedColor::green(), velocity);
    d->m_thisWeek = new VelocityStat(L::text(QStringLiteral("datetime.thisWeek")), QStringLiteral("calendar"),
                                  NamedColor::blue(), velocity);
    d->m_average = new VelocityStat(L::text(QStringLiteral("areas.avgPerWeek")), QStringLiteral("chart.bar"),
                                 NamedColor::purple(), velocity);
    d->m_completed->setObjectName(QStringLiteral("areaVelocityCompleted"));
    d->m_thisWeek->setObjectName(QStringLiteral("areaVelocityThisWeek"));
    d->m_average->setObjectName(QStringLiteral("areaVelocityAverage"));
    row->addWidget(d->m_completed);
    row->addWidget(d->m_thisWeek);
    row->addWidget(d->m_average);
    row->addStretch(1);
    // The stretch before it moves the bars to the right edge, and the alignment sets them on the
    // bottom of the row.
    d->m_bars = new AreaVelocityBars(velocity);
    row->addWidget(d->m_bars, 0, Qt::AlignBottom);

    // The title takes the number of weeks that holds while the page is built; setStatsWeeks by
    // itself only stores a new number and leaves this text alone.
    d->m_velocitySection = new CollapsibleCard(L::Areas::velocity(d->m_statsWeeks), QStringLiteral("chart.bar"),
                                            NamedColor::green(), velocity, nullptr, block);
    d->m_velocitySection->setObjectName(QStringLiteral("areaVelocitySection"));
    // Restored before the signal is connected, so that showing the stored state does not write it
    // back. With nothing stored the section starts open.
    d->m_velocitySection->setExpanded(Defaults::standard().boolean(velocityKey).value_or(true));
    QObject::connect(d->m_velocitySection, &CollapsibleCard::expandedChanged, d,
            [](bool expanded) { Defaults::standard().setValue(velocityKey, expanded); });
    auto *frame = new QFrame(block);
    frame->setObjectName(QStringLiteral("areaVelocityFrame"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto *framed = new QVBoxLayout(frame);
    framed->setContentsMargins(12, 4, 12, 12);
    framed->addWidget(d->m_velocitySection);
    column->addWidget(frame);

    auto *cards = new QHBoxLayout;
    cards->setSpacing(16);
    // statCard returns the label for the figure, and that label is what the member keeps; the card
    // around it is reached as its parent.
    d->m_projectsCard = statCard(block, L::text(QStringLiteral("areas.cardProjects")), QStringLiteral("folder.fill"),
                              NamedColor::purple(), [d] { d->selectTab(AreaTab::projects); });
    d->m_tasksCard = statCard(block, L::text(QStringLiteral("areas.cardTasks")), QStringLiteral("checklist"),
                           NamedColor::orange(), [d] { d->selectTab(AreaTab::tasks); });
    d->m_delegatesCard = statCard(block, L::text(QStringLiteral("areas.cardDelegates")), QStringLiteral("person.2.fill"),
                               NamedColor::pink(), [d] { d->selectTab(AreaTab::delegates); });
    // The layout needs the whole cards. Adding the labels themselves would take them out of their
    // frames.
    for (QLabel *card : {d->m_projectsCard, d->m_tasksCard, d->m_delegatesCard})
        cards->addWidget(card->parentWidget());
    cards->addStretch(1);
    column->addLayout(cards);
    return block;
}

// Fills the page directly instead of returning a block. An area without linked calendars gets only
// the title and a hint on how to link some.
void AreaDashboardPages::calendarTab(QWidget *page)
{
    AreaDashboard *const d = m_dashboard;
    // The cast holds because page() has just given the page a QVBoxLayout.
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(tabTitle(page, QStringLiteral("areaCalendarTitle")));
    // The title is not kept in a variable, so it is fetched back as the first item of the column.
    // Anything added ahead of it would make this cast wrong.
    static_cast<QLabel *>(titles->itemAt(0)->widget())->setText(L::text(QStringLiteral("areas.calendar")));
    // The calendar names are read once, while the page is built; a change of the linked calendars
    // does not reach this label by itself.
    auto *linked = new QLabel(d->m_area.calendars.isEmpty() ? L::text(QStringLiteral("areas.noCalendarsLinked"))
                                                         : d->m_area.calendars.join(QStringLiteral(", ")),
                              page);
    linked->setObjectName(QStringLiteral("areaLinkedCalendars"));
    linked->setFont(TextStyle::scaled(12));
    linked->setForegroundRole(QPalette::PlaceholderText);
    if (d->m_area.calendars.isEmpty()) {
        titles->addWidget(linked);
    } else {
        // The linked calendars follow the calendar symbol.
        auto *line = new QHBoxLayout;
        line->setSpacing(4);
        auto *glyph = new QLabel(page);
        // The symbol is a fixed picture in the palette colour and pixel density of this moment,
        // unlike the label beside it, whose colour role follows the palette.
        glyph->setPixmap(SymbolIcon::pixmap(QStringLiteral("calendar"), d->palette().color(QPalette::PlaceholderText), 12,
                                            d->devicePixelRatioF()));
        line->addWidget(glyph);
        line->addWidget(linked);
        line->addStretch(1);
        titles->addLayout(line);
    }
    header->addLayout(titles, 1);
    // A new event needs a calendar to go into, so the button is there only when at least one is
    // linked.
    if (!d->m_area.calendars.isEmpty())
        header->addWidget(actionButton(page, QStringLiteral("areaNewEvent"), L::text(QStringLiteral("calendarEvent.newEvent")),
                                       QStringLiteral("calendar.badge.plus"), [d] { d->openNewCalendarEvent(); }),
                          0, Qt::AlignTop);
    layout->addLayout(header);
    // Ends here without making the three cards and the calendar view. Their members keep their
    // null pointers, so code that fills them, or uses calendarView(), has to check first.
    if (d->m_area.calendars.isEmpty()) {
        layout->addWidget(rule(page));
        layout->addWidget(emptyState(page, QStringLiteral("calendar.badge.exclamationmark"),
                                     L::text(QStringLiteral("areas.noCalendarsLinked")),
                                     L::text(QStringLiteral("areas.linkCalendarsHint"))));
        return;
    }
    auto *cards = new QHBoxLayout;
    cards->setSpacing(12);
    // These cards are given no action and therefore ignore clicks, unlike the count cards of the
    // overview.
    d->m_todayCard = statCard(page, L::text(QStringLiteral("datetime.today")), QStringLiteral("calendar.badge.checkmark"),
                           NamedColor::green());
    d->m_thisWeekCard = statCard(page, L::text(QStringLiteral("datetime.thisWeek")), QStringLiteral("calendar"),
                              NamedColor::blue());
    d->m_nextWeekCard = statCard(page, L::text(QStringLiteral("datetime.nextWeek")), QStringLiteral("calendar.badge.clock"),
                              NamedColor::orange());
    for (QLabel *card : {d->m_todayCard, d->m_thisWeekCard, d->m_nextWeekCard})
        cards->addWidget(card->parentWidget());
    cards->addStretch(1);
    layout->addLayout(cards);
    layout->addWidget(rule(page));
    d->m_calendar = new CompactCalendarView(page);
    layout->addWidget(d->m_calendar);
}

// The list of standalone tasks with a quick capture field below it. Whatever changes a task here
// ends in a reload of the dashboard instead of a change to the list itself.
QWidget *AreaDashboardPages::tasksTab(QWidget *page)
{
    AreaDashboard *const d = m_dashboard;
    auto *block = new QWidget(page);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    d->m_tasksTitle = tabTitle(block, QStringLiteral("areaTasksTitle"));
    header->addWidget(d->m_tasksTitle);
    header->addStretch(1);
    header->addWidget(actionButton(block, QStringLiteral("areaNewTask"), L::text(QStringLiteral("areas.addTask")),
                                   QStringLiteral("plus"), [d] { d->openNewTask(); }));
    column->addLayout(header);

    d->m_standalone = new AreaStandaloneList(block);
    // Sends the state the row showed along with the id, so the action starts from what the user
    // saw. The reload follows whatever the result is, which brings the list back in line after a
    // failure too.
    QObject::connect(d->m_standalone, &AreaStandaloneList::toggleRequested, d, [d](const DashboardTask &task) {
        AreaActions::run(d, AreaActions::toggleComplete(task.id, task.state),
                         [d](HalvornActionScope::Result) { d->reload(); });
    });
    QObject::connect(d->m_standalone, &AreaStandaloneList::editRequested, d, [d](const DashboardTask &task) {
        // The sheet may still be open when the dashboard is deleted. The guarded pointer turns
        // null then, and the callback does nothing.
        QPointer<AreaDashboard> self(d);
        UniversalTaskEditSheet::openFor(task.id, d, [self] {
            if (self)
                self->reload();
        });
    });
    // The menu stays open after this function has returned, so its callbacks keep copies of the
    // task or its id and a guarded pointer to the dashboard, never the references passed in.
    QObject::connect(d->m_standalone, &AreaStandaloneList::menuRequested, d, [d](const DashboardTask &task, const QPoint &at) {
        TaskMenuData data = task.menuData();
        // The menu data gets the area of this dashboard, whatever menuData() filled in for it.
        data.areaId = d->m_area.id;
        QPointer<AreaDashboard> self(d);
        TaskContextMenuCallbacks callbacks;
        callbacks.onEdit = [self, id = task.id] {
            if (self)
                UniversalTaskEditSheet::openFor(id, self, [self] {
                    if (self)
                        self->reload();
                });
        };
        // Needs the whole task and not just the id, because completing also depends on the state
        // it had when the menu opened.
        callbacks.onComplete = [self, task] {
            if (self)
                AreaActions::run(self, AreaActions::toggleComplete(task.id, task.state),
                                 [self](HalvornActionScope::Result) {
                                     if (self)
                                         self->reload();
                                 });
        };
        callbacks.onRefresh = [self] {
            if (self)
                self->reload();
        };
        QMenu *menu = TaskContextMenu::build(data, callbacks, d->m_standalone);
        // popup() returns at once, so the menu cannot be a local object. It deletes itself on
        // closing; otherwise each right click would leave one more menu behind.
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    });
    column->addWidget(d->m_standalone);

    auto *quick = new QHBoxLayout;
    quick->setSpacing(8);
    GTDQuickCapture::Options options;
    options.placeholder = L::text(QStringLiteral("areas.addTaskPlaceholder"));
    // Ties the capture to this area, so a task typed here belongs to the dashboard that shows it.
    options.areaId = d->m_area.id;
    QPointer<AreaDashboard> self(d);
    // Both texts handed over are ignored: the reload reads the new task back with all other rows.
    options.onCapture = [self](const QString &, const QString &) {
        if (self)
            self->reload();
    };
    options.list = d->m_standalone;
    auto *capture = new GTDQuickCapture(options, block);
    capture->setObjectName(QStringLiteral("areaStandaloneCapture"));
    d->m_standaloneCapture = capture;
    // Made from the keys, the new task is where the keys go once the list
    // shows it.
    QObject::connect(capture, &GTDQuickCapture::created, d, [d, capture](const QString &id) {
        // Only when the keyboard focus is inside the capture field is the task remembered. A focus
        // that has moved elsewhere meanwhile is not pulled back to the list.
        if (capture->isAncestorOf(QApplication::focusWidget()))
            d->m_keysToTask = id;
    });
    quick->addWidget(capture, 1);
    auto *details = new QToolButton(block);
    details->setObjectName(QStringLiteral("areaAddTaskWithDetails"));
    details->setAutoRaise(true);
    details->setToolTip(L::text(QStringLiteral("areas.addTaskWithDetails")));
    // The button shows only a symbol, so its tooltip text also serves as the name a screen reader
    // speaks.
    details->setAccessibleName(details->toolTip());
    details->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("plus.circle"), NamedColor::blue(), 14,
                                              d->devicePixelRatioF())));
    // Opens the same sheet as the button in the header, for a task that needs more than a title.
    QObject::connect(details, &QToolButton::clicked, d, [d] { d->openNewTask(); });
    quick->addWidget(details);
    column->addLayout(quick);
    return block;
}

// A button with a blue symbol that runs the given action. The object name is the handle for
// finding it among the page's children, as no member keeps it.
QPushButton *AreaDashboardPages::actionButton(QWidget *page, const QString &name, const QString &text, const QString &symbol,
                                         std::function<void()> action)
{
    AreaDashboard *const d = m_dashboard;
    auto *button = new QPushButton(text, page);
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setIcon(QIcon(SymbolIcon::pixmap(symbol, NamedColor::blue(), 14, d->devicePixelRatioF())));
    // The dashboard is the receiver, so the connection ends with it and the action cannot run on a
    // deleted dashboard.
    QObject::connect(button, &QPushButton::clicked, d, [action] { action(); });
    return button;
}

// A centred symbol with a text and, if given, a smaller hint below. The delegates tab passes an
// empty hint and gets no second label, so no gap is left for it.
QWidget *AreaDashboardPages::emptyState(QWidget *page, const QString &symbol, const QString &text, const QString &hint)
{
    AreaDashboard *const d = m_dashboard;
    auto *block = new QWidget(page);
    block->setObjectName(QStringLiteral("areaEmptyState"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 24, 0, 24);
    column->setSpacing(8);
    auto *glyph = new QLabel(block);
    glyph->setAlignment(Qt::AlignCenter);
    glyph->setPixmap(SymbolIcon::pixmap(symbol, NamedColor::secondary(), 32, d->devicePixelRatioF()));
    column->addWidget(glyph);
    auto *label = new QLabel(text, block);
    label->setAlignment(Qt::AlignCenter);
    label->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(label);
    if (!hint.isEmpty()) {
        auto *small = new QLabel(hint, block);
        small->setAlignment(Qt::AlignCenter);
        small->setFont(TextStyle::scaled(11));
        small->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(small);
    }
    return block;
}

// Returns the label for the figure and not the card, since the figure is what changes later. The
// label's parent is the card, and callers rely on that when they lay the cards out.
QLabel *AreaDashboardPages::statCard(QWidget *page, const QString &title, const QString &symbol, const QColor &color,
                                std::function<void()> action)
{
    AreaDashboard *const d = m_dashboard;
    auto *card = new QFrame(page);
    card->setFrameShape(QFrame::StyledPanel);
    // Without an action the card keeps the normal cursor and gets neither a click filter nor an
    // accessible name.
    if (action) {
        // A card that acts takes the click anywhere on it.
        card->setCursor(Qt::PointingHandCursor);
        card->setAccessibleName(title);
        // The card owns the filter. The action is moved into it and must not be used after this
        // line.
        card->installEventFilter(new DashboardCardClick(std::move(action), card));
    }
    card->setObjectName(QStringLiteral("areaStatCard"));
    card->setMinimumWidth(130);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(14, 10, 14, 10);
    column->setSpacing(4);
    auto *top = new QHBoxLayout;
    top->setSpacing(6);
    auto *glyph = new QLabel(card);
    glyph->setPixmap(SymbolIcon::pixmap(symbol, color, 14, d->devicePixelRatioF()));
    top->addWidget(glyph);
    auto *name = new QLabel(title, card);
    name->setFont(TextStyle::scaled(12));
    name->setForegroundRole(QPalette::PlaceholderText);
    top->addWidget(name);
    top->addStretch(1);
    column->addLayout(top);
    // Empty until the dashboard's data gives the figure; the line keeps its
    // height meanwhile.
    auto *value = new QLabel(card);
    // All cards share one object name, so the title is added here to tell the figures apart: a
    // card titled "Tasks" has the label "areaStatValue:Tasks".
    value->setObjectName(QStringLiteral("areaStatValue:") + title);
    value->setFont(TextStyle::scaled(22, QFont::DemiBold));
    // A sample digit gives the height of a line, which is fixed as the minimum before the text is
    // cleared. The font has to be set first, or the smaller default font would be measured and the
    // card would grow when the figure arrives.
    value->setText(QStringLiteral("0"));
    value->setMinimumHeight(value->sizeHint().height());
    value->clear();
    column->addWidget(value);
    return value;
}

