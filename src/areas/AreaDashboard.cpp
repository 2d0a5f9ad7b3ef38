#include "areas/AreaDashboard.h"

#include "areas/AreaDashboardViewModel.h"
#include "areas/AreaEditSheet.h"
#include "areas/AreaReferencesSection.h"
#include "areas/AreaTabButton.h"
#include "areas/ProjectEditSheet.h"
#include "base/L.h"
#include "capture/GTDCaptureSheet.h"
#include "clarify/CreateCalendarEventSheet.h"
#include "data/GTDOps.h"
#include "kit/NamedColor.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "data/GTDChangeInfo.h"
#include "platform/Notification.h"
#include "platform/NotificationCenter.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QListWidget *dashboardList(const QString &name, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(name);
    list->setFrameShape(QFrame::NoFrame);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setUniformItemSizes(true);
    list->setMinimumHeight(240);
    return list;
}

QString dashboardEventLines(const QList<AreaCalendarEvent> &events)
{
    QStringList lines;
    const QLocale locale;
    for (const AreaCalendarEvent &event : events) {
        const QDateTime start = event.startDate.toLocalTime();
        QString when = locale.toString(start.date(), QLocale::ShortFormat);
        if (!event.isAllDay)
            when += u' ' + locale.toString(start.time(), QStringLiteral("HH:mm"));
        lines.append(when + QStringLiteral("  ") + event.title.toHtmlEscaped() + QStringLiteral(" <i>(")
                     + event.calendar.toHtmlEscaped() + QStringLiteral(")</i>"));
    }
    return lines.isEmpty() ? QStringLiteral("–") : lines.join(QStringLiteral("<br>"));
}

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
    QWidget *header = buildHeader();
    layout->addWidget(header);
    buildTabBar();
    layout->addWidget(m_tabBar);
    auto *rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Plain);
    rule->setForegroundRole(QPalette::Mid);
    layout->addWidget(rule);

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
}

QWidget *AreaDashboard::buildHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("areaHeader"));
    auto *row = new QHBoxLayout(header);
    row->setContentsMargins(20, 16, 20, 12);
    row->setSpacing(12);
    auto *icon = new QLabel(m_area.icon, header);
    icon->setFont(TextStyle::scaled(28));
    row->addWidget(icon);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto *name = new QLabel(m_area.name, header);
    name->setObjectName(QStringLiteral("areaHeaderName"));
    name->setFont(TextStyle::scaled(20, QFont::DemiBold));
    texts->addWidget(name);
    if (!m_area.description.isEmpty()) {
        auto *description = new QLabel(m_area.description, header);
        description->setObjectName(QStringLiteral("areaHeaderDescription"));
        description->setWordWrap(true);
        description->setForegroundRole(QPalette::PlaceholderText);
        texts->addWidget(description);
    }
    m_summary = new QLabel(header);
    m_summary->setObjectName(QStringLiteral("areaHeaderSummary"));
    m_summary->setFont(TextStyle::scaled(12));
    m_summary->setForegroundRole(QPalette::PlaceholderText);
    texts->addWidget(m_summary);
    row->addLayout(texts, 1);
    auto *edit = new QToolButton(header);
    edit->setObjectName(QStringLiteral("areaEditButton"));
    edit->setAccessibleName(L::text(QStringLiteral("areas.editArea")));
    edit->setToolTip(L::text(QStringLiteral("areas.editArea")));
    edit->setAutoRaise(true);
    edit->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("pencil"), NamedColor::secondary(), 16, devicePixelRatioF())));
    connect(edit, &QToolButton::clicked, this, [this] { openEditArea(); });
    row->addWidget(edit, 0, Qt::AlignTop);
    return header;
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

QWidget *AreaDashboard::buildPage(AreaTab tab)
{
    auto *page = new QWidget;
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(16);
    switch (tab) {
    case AreaTab::overview:
        m_velocity = new QLabel(page);
        m_velocity->setObjectName(QStringLiteral("areaVelocity"));
        m_velocity->setTextFormat(Qt::RichText);
        m_velocity->setWordWrap(true);
        layout->addWidget(m_velocity);
        break;
    case AreaTab::calendar:
        if (!m_area.calendars.isEmpty())
            layout->addWidget(actionRow(page, QStringLiteral("areaNewEvent"), L::text(QStringLiteral("calendarEvent.newEvent")),
                                        QStringLiteral("calendar.badge.plus"), [this] { openNewCalendarEvent(); }));
        m_events = new QLabel(page);
        m_events->setObjectName(QStringLiteral("areaEvents"));
        m_events->setTextFormat(Qt::RichText);
        m_events->setWordWrap(true);
        layout->addWidget(m_events);
        break;
    case AreaTab::projects:
        layout->addWidget(actionRow(page, QStringLiteral("areaNewProject"), L::text(QStringLiteral("areas.newProject")),
                                    QStringLiteral("folder.badge.plus"), [this] { openNewProject(); }));
        m_projects = dashboardList(QStringLiteral("areaProjectList"), page);
        connect(m_projects, &QListWidget::itemActivated, this, [this](QListWidgetItem *item) {
            const int row = m_projects->row(item);
            if (row >= 0 && row < m_viewModel->data().projects.size())
                openEditProject(m_viewModel->data().projects.at(row));
        });
        // The row's menu offers the same edit as a double click.
        m_projects->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(m_projects, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
            const int row = m_projects->row(m_projects->itemAt(at));
            if (row < 0 || row >= m_viewModel->data().projects.size())
                return;
            const DashboardProject project = m_viewModel->data().projects.at(row);
            QMenu menu(m_projects);
            menu.addAction(L::text(QStringLiteral("areas.editProject")), this, [this, project] { openEditProject(project); });
            menu.exec(m_projects->viewport()->mapToGlobal(at));
        });
        layout->addWidget(m_projects, 1);
        break;
    case AreaTab::tasks:
        layout->addWidget(actionRow(page, QStringLiteral("areaNewTask"), L::text(QStringLiteral("areas.addTask")),
                                    QStringLiteral("plus.circle"), [this] { openNewTask(); }));
        m_tasks = dashboardList(QStringLiteral("areaTaskList"), page);
        layout->addWidget(m_tasks, 1);
        break;
    case AreaTab::references: layout->addWidget(new AreaReferencesSection(m_area.id, page), 1); break;
    case AreaTab::delegates:
        m_delegates = dashboardList(QStringLiteral("areaDelegateList"), page);
        layout->addWidget(m_delegates, 1);
        break;
    }
    if (tab != AreaTab::references && tab != AreaTab::projects && tab != AreaTab::tasks && tab != AreaTab::delegates)
        layout->addStretch(1);
    return page;
}

void AreaDashboard::showData()
{
    const DashboardData &data = m_viewModel->data();
    m_summary->setText(L::format(QStringLiteral("areas.projectsCount"), {qint64(data.projects.size())})
                       + QStringLiteral(" · ")
                       + L::format(QStringLiteral("areas.standaloneTasksCount"), {qint64(data.standaloneTasks.size())}));

    QStringList bars;
    for (const WeekStat &stat : data.weeklyStats)
        bars.append(QStringLiteral("%1: <b>%2</b>").arg(stat.label.toHtmlEscaped()).arg(stat.count));
    m_velocity->setText(QStringLiteral("<b>%1</b><br>%2: %3 · %4: %5<br>%6")
                            .arg(L::format(QStringLiteral("areas.velocity"), {qint64(data.weeklyStats.size())})
                                     .toHtmlEscaped(),
                                 L::text(QStringLiteral("areas.completed")).toHtmlEscaped())
                            .arg(data.completedTotal)
                            .arg(L::text(QStringLiteral("areas.avgPerWeek")).toHtmlEscaped(),
                                 QLocale().toString(data.avgPerWeek, 'f', 1), bars.join(QStringLiteral(" · "))));

    if (m_area.calendars.isEmpty()) {
        m_events->setText(L::text(QStringLiteral("areas.noCalendarsLinked")).toHtmlEscaped());
    } else {
        m_events->setText(QStringLiteral("<b>%1</b><br>%2<br><br><b>%3</b><br>%4<br><br><b>%5</b><br>%6")
                              .arg(L::text(QStringLiteral("datetime.lastWeek")).toHtmlEscaped(),
                                   dashboardEventLines(data.lastWeekEvents),
                                   L::text(QStringLiteral("datetime.thisWeek")).toHtmlEscaped(),
                                   dashboardEventLines(data.thisWeekEvents),
                                   L::text(QStringLiteral("datetime.nextWeek")).toHtmlEscaped(),
                                   dashboardEventLines(data.nextWeekEvents)));
    }

    m_projects->clear();
    for (const DashboardProject &project : data.projects) {
        QString text = project.title + QStringLiteral("   [%1/%2]").arg(project.doneCount).arg(project.taskCount);
        if (project.isFocus)
            text.prepend(QStringLiteral("★ "));
        auto *item = new QListWidgetItem(text, m_projects);
        item->setToolTip(L::text(QStringLiteral("areas.editProject")));
        item->setSizeHint(QSize(0, 30));
    }
    if (data.projects.isEmpty() && !m_viewModel->isLoading()) {
        auto *item = new QListWidgetItem(L::text(QStringLiteral("areas.noProjectsInArea")), m_projects);
        item->setFlags(Qt::NoItemFlags);
    }

    m_tasks->clear();
    for (const DashboardTask &task : data.standaloneTasks)
        (new QListWidgetItem(task.state + QStringLiteral("  ") + task.title, m_tasks))->setSizeHint(QSize(0, 30));

    m_delegates->clear();
    for (const Delegate &delegate : m_viewModel->delegates())
        (new QListWidgetItem(delegate.name, m_delegates))->setSizeHint(QSize(0, 30));
    if (m_viewModel->delegates().isEmpty()) {
        auto *item = new QListWidgetItem(L::text(QStringLiteral("areas.noDelegatesLinked")), m_delegates);
        item->setFlags(Qt::NoItemFlags);
    }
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

QWidget *AreaDashboard::actionRow(QWidget *page, const QString &name, const QString &text, const QString &symbol,
                                  std::function<void()> action)
{
    auto *row = new QWidget(page);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *button = new QPushButton(text, row);
    button->setObjectName(name);
    button->setAccessibleName(text);
    button->setIcon(QIcon(SymbolIcon::pixmap(symbol, NamedColor::blue(), 14, devicePixelRatioF())));
    connect(button, &QPushButton::clicked, this, [action] { action(); });
    layout->addWidget(button);
    layout->addStretch(1);
    return row;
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
