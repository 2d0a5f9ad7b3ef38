#include "areas/AreaDashboard.h"

#include "areas/AreaDashboardViewModel.h"
#include "areas/AreaEditSheet.h"
#include "areas/AreaReferencesSection.h"
#include "areas/AreaTabButton.h"
#include "areas/AreaDashboardAssembly.h"
#include "areas/ExpandableDelegateRow.h"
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
    case AreaTab::calendar: {
        auto *header = new QHBoxLayout;
        auto *titles = new QVBoxLayout;
        titles->setSpacing(2);
        auto *title = new QLabel(L::text(QStringLiteral("areas.calendar")), page);
        title->setFont(TextStyle::scaled(15, QFont::DemiBold));
        titles->addWidget(title);
        auto *linked = new QLabel(m_area.calendars.isEmpty() ? L::text(QStringLiteral("areas.noCalendarsLinked"))
                                                             : m_area.calendars.join(QStringLiteral(", ")),
                                  page);
        linked->setObjectName(QStringLiteral("areaLinkedCalendars"));
        linked->setFont(TextStyle::scaled(12));
        linked->setForegroundRole(QPalette::PlaceholderText);
        titles->addWidget(linked);
        header->addLayout(titles, 1);
        if (!m_area.calendars.isEmpty())
            header->addWidget(actionRow(page, QStringLiteral("areaNewEvent"), L::text(QStringLiteral("calendarEvent.newEvent")),
                                        QStringLiteral("calendar.badge.plus"), [this] { openNewCalendarEvent(); }));
        layout->addLayout(header);
        if (m_area.calendars.isEmpty()) {
            auto *rule = new QFrame(page);
            rule->setFrameShape(QFrame::HLine);
            layout->addWidget(rule);
            layout->addWidget(emptyState(page, QStringLiteral("calendar.badge.exclamationmark"),
                                         L::text(QStringLiteral("areas.noCalendarsLinked")),
                                         L::text(QStringLiteral("areas.linkCalendarsHint"))));
            break;
        }
        auto *cards = new QHBoxLayout;
        cards->setSpacing(12);
        m_todayCard = statCard(page, L::text(QStringLiteral("datetime.today")), QStringLiteral("calendar.circle.fill"),
                               NamedColor::green());
        m_thisWeekCard = statCard(page, L::text(QStringLiteral("datetime.thisWeek")), QStringLiteral("calendar"),
                                  NamedColor::blue());
        m_nextWeekCard = statCard(page, L::text(QStringLiteral("datetime.nextWeek")),
                                  QStringLiteral("calendar.badge.clock"), NamedColor::orange());
        for (QLabel *card : {m_todayCard, m_thisWeekCard, m_nextWeekCard})
            cards->addWidget(card->parentWidget());
        cards->addStretch(1);
        layout->addLayout(cards);
        auto *rule = new QFrame(page);
        rule->setFrameShape(QFrame::HLine);
        layout->addWidget(rule);
        m_events = new QLabel(page);
        m_events->setObjectName(QStringLiteral("areaEvents"));
        m_events->setTextFormat(Qt::RichText);
        m_events->setWordWrap(true);
        layout->addWidget(m_events);
        break;
    }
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
        m_delegatesTitle = new QLabel(page);
        m_delegatesTitle->setObjectName(QStringLiteral("areaDelegatesTitle"));
        m_delegatesTitle->setFont(TextStyle::scaled(15, QFont::DemiBold));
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
    if (tab != AreaTab::references && tab != AreaTab::projects && tab != AreaTab::tasks)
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

    if (m_events) {
        m_events->setText(QStringLiteral("<b>%1</b><br>%2<br><br><b>%3</b><br>%4<br><br><b>%5</b><br>%6")
                              .arg(L::text(QStringLiteral("datetime.lastWeek")).toHtmlEscaped(),
                                   dashboardEventLines(data.lastWeekEvents),
                                   L::text(QStringLiteral("datetime.thisWeek")).toHtmlEscaped(),
                                   dashboardEventLines(data.thisWeekEvents),
                                   L::text(QStringLiteral("datetime.nextWeek")).toHtmlEscaped(),
                                   dashboardEventLines(data.nextWeekEvents)));
        m_todayCard->setText(QString::number(
            AreaDashboardAssembly::todayEventsCount(data.thisWeekEvents, QDateTime::currentDateTime())));
        m_thisWeekCard->setText(QString::number(data.thisWeekEvents.size()));
        m_nextWeekCard->setText(QString::number(data.nextWeekEvents.size()));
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

    showDelegates();
}

void AreaDashboard::showDelegates()
{
    const QList<Delegate> &delegates = m_viewModel->delegates();
    m_delegatesTitle->setText(L::format(QStringLiteral("areas.delegatesCount"), {qint64(delegates.size())}));
    QLayout *rows = m_delegateRows->layout();
    while (QLayoutItem *item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const Delegate &delegate : delegates) {
        auto *row = new ExpandableDelegateRow(
            delegate, ExpandableDelegateRow::linkedProjects(delegate, m_viewModel->data().projects),
            m_expandedDelegates.contains(delegate.id), m_viewModel->unreadCount(delegate.id), m_delegateRows);
        connect(row, &ExpandableDelegateRow::toggleRequested, this, [this](const QString &id) {
            if (!m_expandedDelegates.remove(id))
                m_expandedDelegates.insert(id);
            QTimer::singleShot(0, this, &AreaDashboard::showDelegates);
        });
        connect(row, &ExpandableDelegateRow::projectTapped, this, [](const DashboardProject &project) {
            qInfo().noquote() << QStringLiteral("Project tapped: ") + project.title;
        });
        rows->addWidget(row);
    }
    m_delegateRows->setVisible(!delegates.isEmpty());
    m_noDelegates->setVisible(delegates.isEmpty());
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

QLabel *AreaDashboard::statCard(QWidget *page, const QString &title, const QString &symbol, const QColor &color)
{
    auto *card = new QFrame(page);
    card->setObjectName(QStringLiteral("areaStatCard"));
    card->setFrameShape(QFrame::StyledPanel);
    card->setMinimumWidth(120);
    auto *column = new QVBoxLayout(card);
    column->setContentsMargins(12, 10, 12, 10);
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
