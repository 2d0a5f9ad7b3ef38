#include "areas/AreaDashboard.h"

#include "areas/AreaActions.h"
#include "areas/AreaDashboardAssembly.h"
#include "areas/AreaDashboardViewModel.h"
#include "areas/AreaEditSheet.h"
#include "areas/AreaProjectsPane.h"
#include "areas/AreaReferencesSection.h"
#include "areas/AreaStandaloneList.h"
#include "areas/AreaTabButton.h"
#include "areas/AreaVelocityBars.h"
#include "areas/CompactCalendarView.h"
#include "areas/ExpandableDelegateRow.h"
#include "areas/ProjectEditSheet.h"
#include "areas/VelocityStat.h"
#include "base/L.h"
#include "capture/GTDCaptureSheet.h"
#include "capture/GTDQuickCapture.h"
#include "clarify/CreateCalendarEventSheet.h"
#include "clarify/UniversalTaskEditSheet.h"
#include "data/GTDChangeInfo.h"
#include "data/GTDOps.h"
#include "kit/CollapsibleCard.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TaskContextMenu.h"
#include "kit/TaskMenuData.h"
#include "kit/TextStyle.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/Notification.h"
#include "platform/NotificationCenter.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString velocityKey = QStringLiteral("areas.section.velocity");

QFrame *dashboardRule(QWidget *parent)
{
    auto *rule = new QFrame(parent);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setForegroundRole(QPalette::Mid);
    return rule;
}

// Runs an action when the card it watches is clicked.
class DashboardCardClick : public QObject
{
public:
    DashboardCardClick(std::function<void()> action, QObject *parent)
        : QObject(parent)
        , m_action(std::move(action))
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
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

AreaDashboard::AreaDashboard(const AreaInfo &area, int statsWeeks, QWidget *parent)
    : QWidget(parent)
    , m_area(area)
    , m_statsWeeks(statsWeeks)
    , m_viewModel(new AreaDashboardViewModel(this))
{
    setObjectName(QStringLiteral("areaDashboard"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeader());
    buildTabBar();
    layout->addWidget(m_tabBar);
    layout->addWidget(dashboardRule(this));

    m_stack = new QStackedWidget(this);
    for (AreaTab tab : AreaTabs::all()) {
        auto *scroll = new QScrollArea(m_stack);
        scroll->setObjectName(QStringLiteral("areaTabPage") + AreaTabs::rawValue(tab));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        QWidget *page = buildPage(tab);
        scroll->setWidget(page);
        m_pages.insert(tab, page);
        m_stack->addWidget(scroll);
    }
    layout->addWidget(m_stack, 1);

    connect(m_viewModel, &AreaDashboardViewModel::changed, this, &AreaDashboard::showData);
    selectTab(selectedTab());

    // Writes made anywhere (these sheets included) reach the dashboard
    // through the change notification; a burst reloads once.
    auto *debounce = new QTimer(this);
    debounce->setSingleShot(true);
    debounce->setInterval(250);
    connect(debounce, &QTimer::timeout, this, &AreaDashboard::reload);
    QPointer<QTimer> timer(debounce);
    NotificationCenter::instance().observe(gtdDataDidChange, this, [timer](const Notification &) {
        runOnMain(timer, [timer] {
            if (timer)
                timer->start();
        });
    });

    m_viewModel->loadFromCacheSync(m_area.id, m_statsWeeks);
    m_viewModel->load(m_area.id, m_statsWeeks, false);
    loadMoveTargets();
}

QWidget *AreaDashboard::buildHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("areaHeader"));
    auto *outer = new QVBoxLayout(header);
    outer->setContentsMargins(20, 16, 20, 12);
    outer->setSpacing(6);
    auto *row = new QHBoxLayout;
    row->setSpacing(12);
    auto *icon = new QLabel(m_area.icon, header);
    icon->setFont(TextStyle::scaled(40));
    row->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(6);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    m_name = new QLabel(m_area.name, header);
    m_name->setObjectName(QStringLiteral("areaHeaderName"));
    m_name->setFont(TextStyle::scaled(24, QFont::Bold));
    nameRow->addWidget(m_name);
    m_star = new QLabel(header);
    m_star->setObjectName(QStringLiteral("areaHeaderStar"));
    m_star->setPixmap(SymbolIcon::pixmap(QStringLiteral("star.fill"), NamedColor::yellow(), 18, devicePixelRatioF()));
    nameRow->addWidget(m_star);
    nameRow->addStretch(1);
    texts->addLayout(nameRow);
    if (!m_area.description.isEmpty()) {
        auto *description = new QLabel(m_area.description, header);
        description->setObjectName(QStringLiteral("areaHeaderDescription"));
        description->setWordWrap(true);
        description->setFont(TextStyle::scaled(14));
        description->setForegroundRole(QPalette::PlaceholderText);
        texts->addWidget(description);
    }
    if (!m_area.calendars.isEmpty()) {
        auto *line = new QHBoxLayout;
        line->setSpacing(4);
        auto *glyph = new QLabel(header);
        glyph->setPixmap(SymbolIcon::pixmap(QStringLiteral("calendar"), NamedColor::blue(), 12, devicePixelRatioF()));
        line->addWidget(glyph);
        auto *names = new QLabel(m_area.calendars.join(QStringLiteral(", ")), header);
        names->setObjectName(QStringLiteral("areaHeaderCalendars"));
        names->setFont(TextStyle::scaled(12));
        names->setStyleSheet(QStringLiteral("color: %1;").arg(NamedColor::blue().name()));
        line->addWidget(names);
        line->addStretch(1);
        texts->addLayout(line);
    }
    row->addLayout(texts, 1);

    auto addButton = [&](const QString &name, const QString &tip, std::function<void()> action) {
        auto *button = new QToolButton(header);
        button->setObjectName(name);
        button->setAccessibleName(tip);
        button->setToolTip(tip);
        button->setIconSize(QSize(16, 16));
        connect(button, &QToolButton::clicked, this, [action] { action(); });
        row->addWidget(button, 0, Qt::AlignTop);
        return button;
    };
    if (!m_area.calendars.isEmpty())
        addButton(QStringLiteral("areaHeaderNewEvent"), L::text(QStringLiteral("areas.createCalendarEvent")),
                  [this] { openNewCalendarEvent(); })
            ->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("calendar.badge.plus"), NamedColor::blue(), 16,
                                               devicePixelRatioF())));
    m_focusButton = addButton(QStringLiteral("areaFocusButton"), QString(), [this] { toggleFocus(); });
    addButton(QStringLiteral("areaEditButton"), L::text(QStringLiteral("areas.editArea")), [this] { openEditArea(); })
        ->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("pencil"), NamedColor::secondary(), 16, devicePixelRatioF())));
    outer->addLayout(row);

    m_error = new QLabel(header);
    m_error->setObjectName(QStringLiteral("areaHeaderError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(NamedColor::red().name()));
    m_error->hide();
    outer->addWidget(m_error);
    updateHeader();
    return header;
}

void AreaDashboard::updateHeader()
{
    m_star->setVisible(m_area.isFocus);
    const QString tip = L::text(m_area.isFocus ? QStringLiteral("areas.removeFocus") : QStringLiteral("areas.setFocus"));
    m_focusButton->setToolTip(tip);
    m_focusButton->setAccessibleName(tip);
    m_focusButton->setIcon(QIcon(SymbolIcon::pixmap(m_area.isFocus ? QStringLiteral("star.fill") : QStringLiteral("star"),
                                                    m_area.isFocus ? NamedColor::yellow() : NamedColor::secondary(),
                                                    16, devicePixelRatioF())));
}

void AreaDashboard::setArea(const AreaInfo &area)
{
    m_area = area;
    updateHeader();
}

void AreaDashboard::toggleFocus()
{
    QPointer<AreaDashboard> self(this);
    AreaActions::run(this, AreaActions::setAreaFocus(m_area.id, !m_area.isFocus), [self](bool ok) {
        if (!self)
            return;
        self->m_error->setText(ok ? QString() : L::text(QStringLiteral("areas.actionFailed")));
        self->m_error->setVisible(!ok);
        Q_EMIT self->refreshRequested();
    });
}

void AreaDashboard::buildTabBar()
{
    m_tabBar = new QWidget(this);
    m_tabBar->setObjectName(QStringLiteral("areaTabBar"));
    auto *row = new QHBoxLayout(m_tabBar);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(4);
    for (AreaTab tab : AreaTabs::all()) {
        auto *button = new AreaTabButton(tab, &m_draggedTab, m_tabBar);
        connect(button, &QToolButton::clicked, this, [this, tab] { selectTab(tab); });
        connect(button, &AreaTabButton::moveRequested, this, &AreaDashboard::moveTab);
        m_buttons.insert(tab, button);
    }
    for (AreaTab tab : orderedTabs())
        row->addWidget(m_buttons.value(tab));
    row->addStretch(1);
}

QList<AreaTab> AreaDashboard::orderedTabs() const
{
    return AreaTabs::ordered(
        Defaults::standard().string(QString::fromLatin1(AreaTabs::tabOrderKey)).value_or(AreaTabs::defaultOrder()));
}

AreaTab AreaDashboard::selectedTab() const
{
    return AreaTabs::selected(Defaults::standard().string(QString::fromLatin1(AreaTabs::selectedTabKey)));
}

void AreaDashboard::selectTab(AreaTab tab)
{
    Defaults::standard().setValue(QString::fromLatin1(AreaTabs::selectedTabKey), AreaTabs::rawValue(tab));
    for (auto it = m_buttons.begin(); it != m_buttons.end(); ++it)
        it.value()->setSelected(it.key() == tab);
    m_stack->setCurrentIndex(int(AreaTabs::all().indexOf(tab)));
}

void AreaDashboard::moveTab(AreaTab from, AreaTab to)
{
    const QString key = QString::fromLatin1(AreaTabs::tabOrderKey);
    const auto order = AreaTabs::moved(Defaults::standard().string(key).value_or(AreaTabs::defaultOrder()), from, to);
    if (!order)
        return;
    Defaults::standard().setValue(key, *order);
    auto *row = static_cast<QHBoxLayout *>(m_tabBar->layout());
    for (AreaTabButton *button : std::as_const(m_buttons))
        row->removeWidget(button);
    int at = 0;
    for (AreaTab tab : orderedTabs())
        row->insertWidget(at++, m_buttons.value(tab));
}

QLabel *AreaDashboard::tabTitle(QWidget *page, const QString &name)
{
    auto *title = new QLabel(page);
    title->setObjectName(name);
    title->setFont(TextStyle::scaled(17, QFont::DemiBold));
    return title;
}

QWidget *AreaDashboard::buildPage(AreaTab tab)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    switch (tab) {
    case AreaTab::overview: layout->addWidget(buildOverview(page)); break;
    case AreaTab::calendar: buildCalendarTab(page); break;
    case AreaTab::projects: {
        auto *header = new QHBoxLayout;
        m_projectsTitle = tabTitle(page, QStringLiteral("areaProjectsTitle"));
        header->addWidget(m_projectsTitle);
        header->addStretch(1);
        header->addWidget(actionButton(page, QStringLiteral("areaNewProject"), L::text(QStringLiteral("areas.newProject")),
                                       QStringLiteral("plus"), [this] { openNewProject(); }));
        layout->addLayout(header);
        m_noProjects = new QLabel(L::text(QStringLiteral("areas.noProjectsInArea")), page);
        m_noProjects->setObjectName(QStringLiteral("areaNoProjects"));
        m_noProjects->setFont(TextStyle::scaled(12));
        m_noProjects->setForegroundRole(QPalette::PlaceholderText);
        m_noProjects->hide();
        layout->addWidget(m_noProjects);
        m_projectsPane = new AreaProjectsPane(m_area.id, page);
        connect(m_projectsPane, &AreaProjectsPane::reloadRequested, this, &AreaDashboard::reload);
        connect(m_projectsPane, &AreaProjectsPane::areasRefreshRequested, this, &AreaDashboard::refreshRequested);
        connect(m_projectsPane, &AreaProjectsPane::editProjectRequested, this,
                [this](const DashboardProject &project) { openEditProject(project); });
        layout->addWidget(m_projectsPane, 1);
        break;
    }
    case AreaTab::tasks: layout->addWidget(buildTasksTab(page)); break;
    case AreaTab::references: layout->addWidget(new AreaReferencesSection(m_area.id, page), 1); break;
    case AreaTab::delegates:
        m_delegatesTitle = tabTitle(page, QStringLiteral("areaDelegatesTitle"));
        layout->addWidget(m_delegatesTitle);
        m_delegateRows = new QWidget(page);
        m_delegateRows->setObjectName(QStringLiteral("areaDelegateRows"));
        new QVBoxLayout(m_delegateRows);
        m_delegateRows->layout()->setContentsMargins(0, 0, 0, 0);
        m_delegateRows->layout()->setSpacing(8);
        layout->addWidget(m_delegateRows);
        m_noDelegates = emptyState(page, QStringLiteral("person.2.fill"), L::text(QStringLiteral("areas.noDelegatesForArea")),
                                   QString());
        layout->addWidget(m_noDelegates);
        break;
    }
    if (tab != AreaTab::references && tab != AreaTab::projects)
        layout->addStretch(1);
    return page;
}

QWidget *AreaDashboard::buildOverview(QWidget *page)
{
    auto *block = new QWidget(page);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);

    auto *velocity = new QWidget;
    auto *row = new QHBoxLayout(velocity);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(24);
    m_completed = new VelocityStat(L::text(QStringLiteral("areas.completed")), QStringLiteral("checkmark.circle.fill"),
                                   NamedColor::green(), velocity);
    m_thisWeek = new VelocityStat(L::text(QStringLiteral("datetime.thisWeek")), QStringLiteral("calendar"),
                                  NamedColor::blue(), velocity);
    m_average = new VelocityStat(L::text(QStringLiteral("areas.avgPerWeek")), QStringLiteral("chart.bar"),
                                 NamedColor::purple(), velocity);
    m_completed->setObjectName(QStringLiteral("areaVelocityCompleted"));
    m_thisWeek->setObjectName(QStringLiteral("areaVelocityThisWeek"));
    m_average->setObjectName(QStringLiteral("areaVelocityAverage"));
    row->addWidget(m_completed);
    row->addWidget(m_thisWeek);
    row->addWidget(m_average);
    row->addStretch(1);
    m_bars = new AreaVelocityBars(velocity);
    row->addWidget(m_bars, 0, Qt::AlignBottom);

    m_velocitySection = new CollapsibleCard(L::Areas::velocity(m_statsWeeks), QStringLiteral("chart.bar"),
                                            NamedColor::green(), velocity, nullptr, block);
    m_velocitySection->setObjectName(QStringLiteral("areaVelocitySection"));
    m_velocitySection->setExpanded(Defaults::standard().boolean(velocityKey).value_or(true));
    connect(m_velocitySection, &CollapsibleCard::expandedChanged, this,
            [](bool expanded) { Defaults::standard().setValue(velocityKey, expanded); });
    auto *frame = new QFrame(block);
    frame->setObjectName(QStringLiteral("areaVelocityFrame"));
    frame->setFrameShape(QFrame::StyledPanel);
    auto *framed = new QVBoxLayout(frame);
    framed->setContentsMargins(12, 4, 12, 12);
    framed->addWidget(m_velocitySection);
    column->addWidget(frame);

    auto *cards = new QHBoxLayout;
    cards->setSpacing(16);
    m_projectsCard = statCard(block, L::text(QStringLiteral("areas.cardProjects")), QStringLiteral("folder.fill"),
                              NamedColor::purple(), [this] { selectTab(AreaTab::projects); });
    m_tasksCard = statCard(block, L::text(QStringLiteral("areas.cardTasks")), QStringLiteral("checklist"),
                           NamedColor::orange(), [this] { selectTab(AreaTab::tasks); });
    m_delegatesCard = statCard(block, L::text(QStringLiteral("areas.cardDelegates")), QStringLiteral("person.2.fill"),
                               NamedColor::pink(), [this] { selectTab(AreaTab::delegates); });
    for (QLabel *card : {m_projectsCard, m_tasksCard, m_delegatesCard})
        cards->addWidget(card->parentWidget());
    cards->addStretch(1);
    column->addLayout(cards);
    return block;
}

void AreaDashboard::buildCalendarTab(QWidget *page)
{
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    auto *header = new QHBoxLayout;
    auto *titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(tabTitle(page, QStringLiteral("areaCalendarTitle")));
    static_cast<QLabel *>(titles->itemAt(0)->widget())->setText(L::text(QStringLiteral("areas.calendar")));
    auto *linked = new QLabel(m_area.calendars.isEmpty() ? L::text(QStringLiteral("areas.noCalendarsLinked"))
                                                         : m_area.calendars.join(QStringLiteral(", ")),
                              page);
    linked->setObjectName(QStringLiteral("areaLinkedCalendars"));
    linked->setFont(TextStyle::scaled(12));
    linked->setForegroundRole(QPalette::PlaceholderText);
    if (m_area.calendars.isEmpty()) {
        titles->addWidget(linked);
    } else {
        // The linked calendars follow the calendar symbol.
        auto *line = new QHBoxLayout;
        line->setSpacing(4);
        auto *glyph = new QLabel(page);
        glyph->setPixmap(SymbolIcon::pixmap(QStringLiteral("calendar"), palette().color(QPalette::PlaceholderText), 12,
                                            devicePixelRatioF()));
        line->addWidget(glyph);
        line->addWidget(linked);
        line->addStretch(1);
        titles->addLayout(line);
    }
    header->addLayout(titles, 1);
    if (!m_area.calendars.isEmpty())
        header->addWidget(actionButton(page, QStringLiteral("areaNewEvent"), L::text(QStringLiteral("calendarEvent.newEvent")),
                                       QStringLiteral("calendar.badge.plus"), [this] { openNewCalendarEvent(); }),
                          0, Qt::AlignTop);
    layout->addLayout(header);
    if (m_area.calendars.isEmpty()) {
        layout->addWidget(dashboardRule(page));
        layout->addWidget(emptyState(page, QStringLiteral("calendar.badge.exclamationmark"),
                                     L::text(QStringLiteral("areas.noCalendarsLinked")),
                                     L::text(QStringLiteral("areas.linkCalendarsHint"))));
        return;
    }
    auto *cards = new QHBoxLayout;
    cards->setSpacing(12);
    m_todayCard = statCard(page, L::text(QStringLiteral("datetime.today")), QStringLiteral("calendar.badge.checkmark"),
                           NamedColor::green());
    m_thisWeekCard = statCard(page, L::text(QStringLiteral("datetime.thisWeek")), QStringLiteral("calendar"),
                              NamedColor::blue());
    m_nextWeekCard = statCard(page, L::text(QStringLiteral("datetime.nextWeek")), QStringLiteral("calendar.badge.clock"),
                              NamedColor::orange());
    for (QLabel *card : {m_todayCard, m_thisWeekCard, m_nextWeekCard})
        cards->addWidget(card->parentWidget());
    cards->addStretch(1);
    layout->addLayout(cards);
    layout->addWidget(dashboardRule(page));
    m_calendar = new CompactCalendarView(page);
    layout->addWidget(m_calendar);
}

QWidget *AreaDashboard::buildTasksTab(QWidget *page)
{
    auto *block = new QWidget(page);
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *header = new QHBoxLayout;
    m_tasksTitle = tabTitle(block, QStringLiteral("areaTasksTitle"));
    header->addWidget(m_tasksTitle);
    header->addStretch(1);
    header->addWidget(actionButton(block, QStringLiteral("areaNewTask"), L::text(QStringLiteral("areas.addTask")),
                                   QStringLiteral("plus"), [this] { openNewTask(); }));
    column->addLayout(header);

    m_standalone = new AreaStandaloneList(block);
    connect(m_standalone, &AreaStandaloneList::toggleRequested, this, [this](const DashboardTask &task) {
        AreaActions::run(this, AreaActions::toggleComplete(task.id, task.state), [this](bool) { reload(); });
    });
    connect(m_standalone, &AreaStandaloneList::editRequested, this, [this](const DashboardTask &task) {
        QPointer<AreaDashboard> self(this);
        UniversalTaskEditSheet::openFor(task.id, this, [self] {
            if (self)
                self->reload();
        });
    });
    connect(m_standalone, &AreaStandaloneList::menuRequested, this, [this](const DashboardTask &task, const QPoint &at) {
        TaskMenuData data;
        data.id = task.id;
        data.title = task.title;
        data.state = task.state;
        data.areaId = m_area.id;
        data.file = task.file;
        data.line = task.line;
        QPointer<AreaDashboard> self(this);
        TaskContextMenuCallbacks callbacks;
        callbacks.onEdit = [self, id = task.id] {
            if (self)
                UniversalTaskEditSheet::openFor(id, self, [self] {
                    if (self)
                        self->reload();
                });
        };
        callbacks.onComplete = [self, task] {
            if (self)
                AreaActions::run(self, AreaActions::toggleComplete(task.id, task.state), [self](bool) {
                    if (self)
                        self->reload();
                });
        };
        callbacks.onRefresh = [self] {
            if (self)
                self->reload();
        };
        QMenu *menu = TaskContextMenu::build(data, callbacks, m_standalone);
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->popup(at);
    });
    column->addWidget(m_standalone);

    auto *quick = new QHBoxLayout;
    quick->setSpacing(8);
    GTDQuickCapture::Options options;
    options.placeholder = L::text(QStringLiteral("areas.addTaskPlaceholder"));
    options.areaId = m_area.id;
    QPointer<AreaDashboard> self(this);
    options.onCapture = [self](const QString &, const QString &) {
        if (self)
            self->reload();
    };
    auto *capture = new GTDQuickCapture(options, block);
    capture->setObjectName(QStringLiteral("areaStandaloneCapture"));
    quick->addWidget(capture, 1);
    auto *details = new QToolButton(block);
    details->setObjectName(QStringLiteral("areaAddTaskWithDetails"));
    details->setAutoRaise(true);
    details->setToolTip(L::text(QStringLiteral("areas.addTaskWithDetails")));
    details->setAccessibleName(details->toolTip());
    details->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("plus.circle"), NamedColor::blue(), 14,
                                              devicePixelRatioF())));
    connect(details, &QToolButton::clicked, this, [this] { openNewTask(); });
    quick->addWidget(details);
    column->addLayout(quick);
    return block;
}

void AreaDashboard::showData()
{
    const DashboardData &data = m_viewModel->data();
    if (auto *title = m_velocitySection->findChild<QLabel *>(QStringLiteral("collapsibleCardTitle")))
        title->setText(L::Areas::velocity(m_statsWeeks)); // the statistic's span may have changed
    m_completed->setValue(QString::number(data.completedTotal));
    m_thisWeek->setValue(QString::number(data.completedThisWeek));
    m_average->setValue(QString::asprintf("%.1f", data.avgPerWeek));
    m_bars->setStats(data.weeklyStats, m_viewModel->maxWeeklyCount());
    m_bars->setVisible(!data.weeklyStats.isEmpty());
    m_projectsCard->setText(QString::number(data.projects.size()));
    m_tasksCard->setText(QString::number(data.standaloneTasks.size()));
    m_delegatesCard->setText(QString::number(m_viewModel->delegates().size()));
    m_delegatesCard->parentWidget()->setVisible(!m_viewModel->delegates().isEmpty());

    if (m_calendar) {
        m_todayCard->setText(QString::number(
            AreaDashboardAssembly::todayEventsCount(data.thisWeekEvents, QDateTime::currentDateTime())));
        m_thisWeekCard->setText(QString::number(data.thisWeekEvents.size()));
        m_nextWeekCard->setText(QString::number(data.nextWeekEvents.size()));
        m_calendar->setEvents(data.lastWeekEvents, data.thisWeekEvents, data.nextWeekEvents);
    }

    m_projectsTitle->setText(L::Areas::projectsCount(data.projects.size()));
    m_projectsPane->setProjects(data.projects);
    const bool noProjects = data.projects.isEmpty() && !m_viewModel->isLoading();
    m_noProjects->setVisible(noProjects);
    m_projectsPane->setVisible(!data.projects.isEmpty());

    m_tasksTitle->setText(L::Areas::standaloneTasksCount(data.standaloneTasks.size()));
    m_standalone->setTasks(data.standaloneTasks);

    showDelegates();
    if (!m_viewModel->isLoading())
        loadMoveTargets();
}

void AreaDashboard::loadMoveTargets()
{
    if (m_loadingMoveTargets)
        return;
    m_loadingMoveTargets = true;
    QPointer<AreaDashboard> self(this);
    runInBackground([self] {
        const QList<AreaOption> areas = GTDOps::shared().listAreas(false);
        const QList<ProjectOption> projects = GTDOps::shared().listProjects(false);
        runOnMain(self, [self, areas, projects] {
            if (!self)
                return;
            self->m_loadingMoveTargets = false;
            self->m_projectsPane->setMoveTargets(areas, projects);
        });
    });
}

void AreaDashboard::showDelegates()
{
    const QList<Delegate> &delegates = m_viewModel->delegates();
    m_delegatesTitle->setText(L::Areas::delegatesCount(delegates.size()));
    QLayout *rows = m_delegateRows->layout();
    while (QLayoutItem *item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Delegate &delegate : delegates) {
        auto *row = new ExpandableDelegateRow(
            delegate, ExpandableDelegateRow::linkedProjects(delegate, m_viewModel->data().projects),
            m_expandedDelegates.contains(delegate.id), m_viewModel->unreadCount(delegate.id), m_delegateRows);
        connect(row, &ExpandableDelegateRow::toggleRequested, this, [this, row](const QString &id) {
            // The rows are built anew after the change; the list that opens
            // unfolds in its new row, the one that closes folds first.
            QPointer<AreaDashboard> self(this);
            auto apply = [self, id] {
                if (!self)
                    return;
                if (!self->m_expandedDelegates.remove(id)) {
                    self->m_expandedDelegates.insert(id);
                    self->m_unfoldingDelegate = id;
                }
                QTimer::singleShot(0, self, &AreaDashboard::showDelegates);
            };
            if (row->isExpanded())
                row->animateClosing(apply);
            else
                apply();
        });
        connect(row, &ExpandableDelegateRow::projectTapped, this, [](const DashboardProject &project) {
            qInfo().noquote() << QStringLiteral("Project tapped: ") + project.title;
        });
        rows->addWidget(row);
        if (delegate.id == m_unfoldingDelegate && row->isExpanded())
            row->animateOpening();
    }
    m_unfoldingDelegate.clear();
    m_delegateRows->setVisible(!delegates.isEmpty());
    m_noDelegates->setVisible(delegates.isEmpty());
}

void AreaDashboard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_delegateRows && !m_delegateRows->layout()->isEmpty())
        QTimer::singleShot(0, this, &AreaDashboard::showDelegates);
}

void AreaDashboard::reload()
{
    m_viewModel->load(m_area.id, m_statsWeeks, false);
}

QWidget *AreaDashboard::openEditArea()
{
    if (m_sheet)
        return m_sheet;
    auto *sheet = new AreaEditSheet(m_area, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &AreaEditSheet::saved, this, &AreaDashboard::areaSaved);
    m_sheet = sheet;
    sheet->open();
    return sheet;
}

QWidget *AreaDashboard::openEditProject(const DashboardProject &project)
{
    if (m_sheet)
        return m_sheet;
    auto *sheet = new ProjectEditSheet(project, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    sheet->open();
    return sheet;
}

QPushButton *AreaDashboard::actionButton(QWidget *page, const QString &name, const QString &text, const QString &symbol,
                                         std::function<void()> action)
{
    auto *button = new QPushButton(text, page);
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setIcon(QIcon(SymbolIcon::pixmap(symbol, NamedColor::blue(), 14, devicePixelRatioF())));
    connect(button, &QPushButton::clicked, this, [action] { action(); });
    return button;
}

QWidget *AreaDashboard::emptyState(QWidget *page, const QString &symbol, const QString &text, const QString &hint)
{
    auto *block = new QWidget(page);
    block->setObjectName(QStringLiteral("areaEmptyState"));
    auto *column = new QVBoxLayout(block);
    column->setContentsMargins(0, 24, 0, 24);
    column->setSpacing(8);
    auto *glyph = new QLabel(block);
    glyph->setAlignment(Qt::AlignCenter);
    glyph->setPixmap(SymbolIcon::pixmap(symbol, NamedColor::secondary(), 32, devicePixelRatioF()));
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

QLabel *AreaDashboard::statCard(QWidget *page, const QString &title, const QString &symbol, const QColor &color,
                                std::function<void()> action)
{
    auto *card = new QFrame(page);
    card->setFrameShape(QFrame::StyledPanel);
    if (action) {
        // A card that acts takes the click anywhere on it.
        card->setCursor(Qt::PointingHandCursor);
        card->setAccessibleName(title);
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
    glyph->setPixmap(SymbolIcon::pixmap(symbol, color, 14, devicePixelRatioF()));
    top->addWidget(glyph);
    auto *name = new QLabel(title, card);
    name->setFont(TextStyle::scaled(12));
    name->setForegroundRole(QPalette::PlaceholderText);
    top->addWidget(name);
    top->addStretch(1);
    column->addLayout(top);
    auto *value = new QLabel(QStringLiteral("0"), card);
    value->setObjectName(QStringLiteral("areaStatValue:") + title);
    value->setFont(TextStyle::scaled(22, QFont::DemiBold));
    column->addWidget(value);
    return value;
}

void AreaDashboard::afterCapture()
{
    reload();
    Q_EMIT refreshRequested();
}

QWidget *AreaDashboard::openNewProject()
{
    if (m_sheet)
        return m_sheet;
    GTDCaptureSheet::Options options;
    options.itemType = CaptureItemType::project;
    options.presetAreaId = m_area.id;
    QPointer<AreaDashboard> self(this);
    options.onSave = [self] {
        if (self)
            self->afterCapture();
    };
    auto *sheet = new GTDCaptureSheet(options, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    sheet->open();
    return sheet;
}

QWidget *AreaDashboard::openNewTask()
{
    if (m_sheet)
        return m_sheet;
    GTDCaptureSheet::Options options;
    options.itemType = CaptureItemType::task;
    options.presetAreaId = m_area.id;
    QPointer<AreaDashboard> self(this);
    options.onSave = [self] {
        if (self)
            self->afterCapture();
    };
    auto *sheet = new GTDCaptureSheet(options, window());
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    m_sheet = sheet;
    sheet->open();
    return sheet;
}

QWidget *AreaDashboard::openNewCalendarEvent()
{
    if (m_sheet)
        return m_sheet;
    m_sheet = CreateCalendarEventSheet::present(m_area.calendars, QString(), this);
    return m_sheet;
}

#include "moc_AreaDashboard.cpp"
