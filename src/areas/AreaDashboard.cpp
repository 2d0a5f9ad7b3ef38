/*
 * Shows one area as a header, a row of tabs that can be reordered and a stack of scrolling pages,
 * and opens the sheets that edit the area or add to it. Data flows one way: the view model loads
 * and emits `changed`, and showData() copies its values into the widgets. Writes do not alter the
 * shown figures themselves; they come back as a change notification, which a timer turns into
 * reload(). The tab order and the selected tab are kept in Defaults and read from there when
 * needed. Callbacks that may outlast the dashboard hold it by QPointer.
 */
#include "areas/AreaDashboard.h"

#include "areas/AreaActions.h"
#include "areas/AreaDashboardAssembly.h"
#include "areas/AreaDashboardPages.h"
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
#include "data/GTDReads.h"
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

#include <QApplication>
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

// The order matters. The tab buttons and the stack must exist before selectTab(), and the pages
// before the first load, because showData() uses their labels, cards and lists without a null
// check, `m_calendar` excepted.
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
    layout->addWidget(AreaDashboardPages::rule(this));

    m_stack = new QStackedWidget(this);
    for (AreaTab tab : AreaTabs::all()) {
        auto *scroll = new QScrollArea(m_stack);
        scroll->setObjectName(QStringLiteral("areaTabPage") + AreaTabs::rawValue(tab));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        QWidget *page = AreaDashboardPages(this).page(tab);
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
    // start() on a running timer begins the wait again, so notifications at 0, 100 and 200 ms lead
    // to a single reload at 450 ms.
    debounce->setInterval(250);
    connect(debounce, &QTimer::timeout, this, &AreaDashboard::reload);
    QPointer<QTimer> timer(debounce);
    // A write runs on a worker thread, and a QTimer may be started only from its own thread, hence
    // the hop to the main thread. The QPointer covers a dashboard closed before the closure runs.
    NotificationCenter::instance().observe(gtdDataDidChange, this, [timer](const Notification &) {
        runOnMain(timer, [timer] {
            if (timer)
                timer->start();
        });
    });

    // Both calls come after the connect and the building of the pages, so a `changed` emitted
    // during either of them already reaches showData().
    m_viewModel->loadFromCacheSync(m_area.id, m_statsWeeks);
    m_viewModel->load(m_area.id, m_statsWeeks, false);
    loadMoveTargets();
}

// The description, the calendar line and the new-event button are made only if the area has
// something for them at this moment. updateHeader() comes last because it needs both the star and
// the focus button.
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

    // Borrows `header` and `row` by reference, which is fine only while buildHeader() is running.
    // The click handler lives on after that, so it takes its own copy of `action`.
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
    // The tip stays empty here and no icon is set: both depend on whether the area is in focus,
    // and updateHeader() fills them in.
    m_focusButton = addButton(QStringLiteral("areaFocusButton"), QString(), [this] { toggleFocus(); });
    addButton(QStringLiteral("areaEditButton"), L::text(QStringLiteral("areas.editArea")), [this] { openEditArea(); })
        ->setIcon(QIcon(SymbolIcon::pixmap(QStringLiteral("pencil"), NamedColor::secondary(), 16, devicePixelRatioF())));
    outer->addLayout(row);

    // For writes that failed; toggleFocus() shows and hides it. Failed reads have their own label
    // below, so that one message never wipes out the other.
    m_error = new QLabel(header);
    m_error->setObjectName(QStringLiteral("areaHeaderError"));
    m_error->setWordWrap(true);
    m_error->setStyleSheet(QStringLiteral("color: %1;").arg(NamedColor::red().name()));
    m_error->hide();
    outer->addWidget(m_error);
    // Says that the area's data could not be read, as its figures show a
    // dash then.
    m_loadError = new QLabel(L::text(QStringLiteral("areas.loadFailed")), header);
    m_loadError->setObjectName(QStringLiteral("areaLoadError"));
    m_loadError->setWordWrap(true);
    m_loadError->setStyleSheet(QStringLiteral("color: %1;").arg(NamedColor::red().name()));
    m_loadError->hide();
    outer->addWidget(m_loadError);
    updateHeader();
    return header;
}

void AreaDashboard::updateHeader()
{
    m_star->setVisible(m_area.isFocus);
    // The tip names what a click will do, while the icon shows how things stand: an area in focus
    // has the filled yellow star and the text for removing the focus.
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
    // `m_area` is not changed here. The new focus is seen only once setArea() hands over the
    // updated area; until then another click asks for the same value again.
    const AreaActions::Job job = AreaActions::setAreaFocus(m_area.id, !m_area.isFocus);
    AreaActions::run(this, job, [self](HalvornActionScope::Result result) {
        if (!self)
            return;
        const bool ok = result.ok;
        self->m_error->setText(ok ? QString() : L::text(QStringLiteral("areas.actionFailed")));
        self->m_error->setVisible(!ok);
        // Emitted after a failure as well: a request that went unanswered may still have been
        // carried out, so the true state has to be read again either way.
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
        // Every button points at the same `m_draggedTab`, so they all see one drag state.
        auto *button = new AreaTabButton(tab, &m_draggedTab, m_tabBar);
        connect(button, &QToolButton::clicked, this, [this, tab] { selectTab(tab); });
        connect(button, &AreaTabButton::moveRequested, this, &AreaDashboard::moveTab);
        m_buttons.insert(tab, button);
    }
    // The buttons were made in the fixed order of AreaTabs::all() and are placed in the user's
    // order. The stretch after them keeps them to the left.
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
    // The pages were added in the order of AreaTabs::all(), so the index must come from there and
    // not from orderedTabs(). If the third tab is dragged to the front, its button moves to place
    // 0 but its page keeps index 2.
    m_stack->setCurrentIndex(int(AreaTabs::all().indexOf(tab)));
}

void AreaDashboard::moveTab(AreaTab from, AreaTab to)
{
    const QString key = QString::fromLatin1(AreaTabs::tabOrderKey);
    // Without a result there is nothing to change, and both the stored order and the row stay as
    // they are.
    const auto order = AreaTabs::moved(Defaults::standard().string(key).value_or(AreaTabs::defaultOrder()), from, to);
    if (!order)
        return;
    // Has to be stored before the row is laid out again, because orderedTabs() below reads the
    // order back from Defaults.
    Defaults::standard().setValue(key, *order);
    auto *row = static_cast<QHBoxLayout *>(m_tabBar->layout());
    // removeWidget() only takes a button out of the layout; it keeps its parent and its
    // connections. The stretch stays behind, and inserting from place 0 upwards puts the buttons
    // in front of it again.
    for (AreaTabButton *button : std::as_const(m_buttons))
        row->removeWidget(button);
    int at = 0;
    for (AreaTab tab : orderedTabs())
        row->insertWidget(at++, m_buttons.value(tab));
}

// Runs at each `changed`, which can come while a load is still under way, so an empty list does
// not yet mean that the area has nothing.
void AreaDashboard::showData()
{
    const DashboardData &data = m_viewModel->data();
    if (auto *title = m_velocitySection->findChild<QLabel *>(QStringLiteral("collapsibleCardTitle")))
        title->setText(L::Areas::velocity(m_statsWeeks)); // the statistic's span may have changed
    // Until the area's data has arrived its figures are not known: they show
    // nothing, not a 0; when it could not be read, a dash and the notice.
    const bool failed = m_viewModel->loadFailed();
    const bool known = m_viewModel->hasData() && !failed;
    const QString unknown = failed ? QStringLiteral("–") : QString();
    m_loadError->setVisible(failed);
    auto figure = [known, unknown](qint64 value) { return known ? QString::number(value) : unknown; };
    m_completed->setValue(figure(data.completedTotal));
    m_thisWeek->setValue(figure(data.completedThisWeek));
    // asprintf() ignores the locale, so an average of 3.5 is written with a point everywhere.
    m_average->setValue(known ? QString::asprintf("%.1f", data.avgPerWeek) : unknown);
    m_bars->setStats(data.weeklyStats, m_viewModel->maxWeeklyCount());
    m_bars->setVisible(!data.weeklyStats.isEmpty());
    m_projectsCard->setText(figure(data.projects.size()));
    m_tasksCard->setText(figure(data.standaloneTasks.size()));
    // The delegates are counted without figure(), so their number does not depend on whether the
    // area's data is known. With none, the card's parent widget is hidden as a whole.
    m_delegatesCard->setText(QString::number(m_viewModel->delegates().size()));
    m_delegatesCard->parentWidget()->setVisible(!m_viewModel->delegates().isEmpty());

    // `m_calendar` can be null, and the three event cards are touched only when it is set.
    if (m_calendar) {
        m_todayCard->setText(
            figure(AreaDashboardAssembly::todayEventsCount(data.thisWeekEvents, QDateTime::currentDateTime())));
        m_thisWeekCard->setText(figure(data.thisWeekEvents.size()));
        m_nextWeekCard->setText(figure(data.nextWeekEvents.size()));
        m_calendar->setEvents(data.lastWeekEvents, data.thisWeekEvents, data.nextWeekEvents);
    }

    m_projectsTitle->setText(known ? L::Areas::projectsCount(data.projects.size())
                                   : L::text(QStringLiteral("areas.cardProjects")));
    m_projectsPane->setProjects(data.projects);
    // While the first load runs, the list is empty but the notice stays hidden too: "no projects"
    // is claimed only after a load that ended without failure.
    const bool noProjects = data.projects.isEmpty() && !m_viewModel->isLoading() && !failed;
    m_noProjects->setVisible(noProjects);
    m_projectsPane->setVisible(!data.projects.isEmpty());

    m_tasksTitle->setText(known ? L::Areas::standaloneTasksCount(data.standaloneTasks.size())
                                : L::text(QStringLiteral("areas.standaloneTasks")));
    m_standalone->setTasks(data.standaloneTasks);
    // `m_keysToTask` is the id of a task whose row is to become the current one. The row may be
    // missing until the reload after a capture has finished, so the id is kept from one call to
    // the next while loading goes on. Keyboard focus moves along only if it is still in the
    // capture or the list, so that a user who has gone elsewhere is not pulled back.
    if (!m_keysToTask.isEmpty()) {
        for (int row = 0; row < data.standaloneTasks.size(); ++row) {
            if (data.standaloneTasks.at(row).id != m_keysToTask)
                continue;
            // Still where the capture left them (its folded row, or the list).
            QWidget *keys = QApplication::focusWidget();
            if (keys && (keys == m_standalone || m_standaloneCapture->isAncestorOf(keys)))
                m_standalone->setFocus(Qt::OtherFocusReason);
            m_standalone->setCurrentIndex(m_standalone->model()->index(row, 0));
            m_keysToTask.clear();
            break;
        }
        // The load is over and the task is not in the list, so the wait ends here; otherwise a
        // much later reload could suddenly move the selection.
        if (!m_viewModel->isLoading())
            m_keysToTask.clear();
    }

    showDelegates();
    // Read again once a load has ended, as the change behind it may have added or renamed areas or
    // projects.
    if (!m_viewModel->isLoading())
        loadMoveTargets();
}

// Lets one read run at a time and drops calls made meanwhile. The flag is set and reset on the GUI
// thread only, so it needs no lock; the worker does nothing but read the two lists.
void AreaDashboard::loadMoveTargets()
{
    if (m_loadingMoveTargets)
        return;
    m_loadingMoveTargets = true;
    QPointer<AreaDashboard> self(this);
    runInBackground([self] {
        const QList<AreaOption> areas = GTDReads::listAreas(false);
        const QList<ProjectOption> projects = GTDReads::listProjects(false);
        runOnMain(self, [self, areas, projects] {
            if (!self)
                return;
            self->m_loadingMoveTargets = false;
            self->m_projectsPane->setMoveTargets(areas, projects);
        });
    });
}

// Deletes all rows and builds them anew. What must survive that, such as which delegates are
// unfolded, is therefore kept in the dashboard by delegate id and not in the rows.
void AreaDashboard::showDelegates()
{
    const QList<Delegate> &delegates = m_viewModel->delegates();
    m_delegatesTitle->setText(L::Areas::delegatesCount(delegates.size()));
    QLayout *rows = m_delegateRows->layout();
    // takeAt() hands over the layout item, and deleting the item does not delete its widget, so
    // both are deleted. This happens at once, so the method must not be called directly from a
    // signal of one of the rows.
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
                // remove() tells which way to toggle. On the first click the id is not in the set,
                // so it is inserted and marked for unfolding; on the second it is found and
                // removed, and the row comes back folded.
                if (!self->m_expandedDelegates.remove(id)) {
                    self->m_expandedDelegates.insert(id);
                    self->m_unfoldingDelegate = id;
                }
                // Put off to the event loop because showDelegates() deletes the very row whose
                // signal may still be being handled. With `self` as context the call is dropped if
                // the dashboard goes first.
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
        // Only the row just opened is animated; others that were already open appear unfolded at
        // once.
        if (delegate.id == m_unfoldingDelegate && row->isExpanded())
            row->animateOpening();
    }
    // Cleared so that the next rebuild, perhaps only for new data, does not play the unfolding
    // again.
    m_unfoldingDelegate.clear();
    m_delegateRows->setVisible(!delegates.isEmpty());
    m_noDelegates->setVisible(delegates.isEmpty());
}

void AreaDashboard::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // The rows are rebuilt after a palette change, once the event has been dealt with. The event
    // can arrive before the pages are built, hence the null check, and with no rows there is
    // nothing to renew.
    if (event->type() == QEvent::PaletteChange && m_delegateRows && !m_delegateRows->layout()->isEmpty())
        QTimer::singleShot(0, this, &AreaDashboard::showDelegates);
}

void AreaDashboard::reload()
{
    m_viewModel->load(m_area.id, m_statsWeeks, false);
}

QWidget *AreaDashboard::openEditArea()
{
    // One sheet at a time: whichever is open is returned, even if it is of another kind than the
    // one asked for.
    if (m_sheet)
        return m_sheet;
    auto *sheet = new AreaEditSheet(m_area, window());
    // The sheet deletes itself on closing. `m_sheet` has to read as null from then on, or none of
    // the open methods would ever open another one.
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
    // open() returns at once with the sheet showing, so the caller gets a live sheet and not its
    // outcome. No signal is connected here: a saved project reaches the dashboard through the
    // change notification.
    sheet->open();
    return sheet;
}

void AreaDashboard::afterCapture()
{
    // Reloads at once instead of waiting for the timer, so the captured item shows up sooner.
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
    // The sheet's parent is the window, so it can outlive this dashboard; the QPointer makes a
    // late save do nothing here.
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
    // The item type is all that sets this apart from openNewProject(); the area is preset in the
    // same way.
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
    // present() makes and shows the sheet itself, so only the result is kept for the one-sheet
    // check. The header offers this only for an area with linked calendars.
    m_sheet = CreateCalendarEventSheet::present(m_area.calendars, QString(), this);
    return m_sheet;
}

#include "moc_AreaDashboard.cpp"
