/*
 * Holds the home page's data, filters and fold state, and signals the view when they change. A
 * load runs in the background on copies of that state, builds both the snapshot and its rows
 * there, and returns to the main thread through publish. Generation numbers drop results that a
 * newer load or calendar query has overtaken, and the rows version tells whether rows built ahead
 * still fit the page. Setters change the state, store it, then call touch() and emit changed().
 * Large old data is handed to background tasks just to be destroyed there.
 */
#include "home/HomeViewModel.h"

#include "base/AppNotifications.h"
#include "data/GTDChangeInfo.h"
#include "home/HomeCalendarQuery.h"
#include "home/HomeInboxSources.h"
#include "home/HomeLoader.h"
#include "home/HomeRowsModel.h"
#include "home/HomeSelection.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "base/L.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {
const QString calendarFilterKey = QStringLiteral("home.calendarFilter");
const QString taskFilterKey = QStringLiteral("home.taskFilter");
const QString projectFilterKey = QStringLiteral("home.projectFilter");
const QString expandedProjectsKey = QStringLiteral("home.expandedActiveProjects");
const QString allExpandedKey = QStringLiteral("home.allProjectsExpanded");
// How long after halvorn-bridge did not answer the events are asked again.
constexpr int calendarRetryMs = 5000;

// Missing text and text that does not parse both give nothing, so callers fall back to what they
// already have.
std::optional<QJsonDocument> storedJson(const QString &key)
{
    const auto text = Defaults::standard().string(key);
    if (!text)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    return doc;
}

void storeJson(const QString &key, const QJsonDocument &doc)
{
    Defaults::standard().setValue(key, QString::fromUtf8(doc.toJson(QJsonDocument::Compact)));
}
} // namespace

HomeViewModel::HomeViewModel(QObject *parent)
    : QObject(parent)
{
    // Until the user has chosen otherwise, all active projects start open.
    m_allExpanded = Defaults::standard().boolean(allExpandedKey).value_or(true);
    m_reloadTimer.setSingleShot(true);
    m_reloadTimer.setInterval(reloadDebounceMs);
    connect(&m_reloadTimer, &QTimer::timeout, this, &HomeViewModel::reload);
    m_calendarRetry.setSingleShot(true);
    m_calendarRetry.setInterval(calendarRetryMs);
    connect(&m_calendarRetry, &QTimer::timeout, this, &HomeViewModel::reloadCalendarEvents);
    // Changed data and a changed list of inbox sources both reload.
    for (const QString &name : {gtdDataDidChange, AppNotifications::inboxSourcesDidChange}) {
        NotificationCenter::instance().observe(name, this, [this](const Notification &) {
            // Observers run on the posting thread; the timer lives on ours.
            runOnMain(this, [this] { scheduleReload(); });
        });
    }
}

HomeViewModel::~HomeViewModel()
{
    // A home page closed over a large tree (the user went to another page):
    // its records are let go in the background, not while the next page opens,
    // and a load still running stops before it builds rows nobody will see.
    m_closed->store(true);
    // The task itself does nothing: it owns the moved data, which is destroyed together with it.
    runInBackground([snapshot = std::move(m_snapshot), built = std::move(m_builtRows),
                     expanded = std::move(m_expandedProjects)] {});
}

QDate HomeViewModel::today() const
{
    return QDate::currentDate();
}

// The stored filters must be read first, because reload copies the calendar filter into its query.
void HomeViewModel::start()
{
    loadFilterSettings();
    reload();
}

// Starting a running timer begins its wait anew, so a burst of changes ends in one reload after
// the last of them.
void HomeViewModel::scheduleReload()
{
    m_reloadTimer.start();
}

// Opens a new generation and returns its number, which publish later uses to tell newer loads from
// older ones.
quint64 HomeViewModel::beginLoad()
{
    // This load covers whatever the waiting timer was started for.
    m_reloadTimer.stop();
    const quint64 generation = ++m_generation;
    // Loads may overlap. The flag is set by the first and cleared only when the newest one
    // publishes.
    if (!m_isLoading) {
        m_isLoading = true;
        // Once loaded, the page shows the same rows while it loads again:
        // those rows are not made again.
        if (!hasLoaded()) {
            touch();
            Q_EMIT changed();
        }
    }
    return generation;
}

void HomeViewModel::reload()
{
    // This goes before the state and the version are read below, since a first load touches the
    // page itself and would otherwise make its own rows look outdated.
    const quint64 generation = beginLoad();
    const CalendarFilterSettings calendarFilter = m_calendarFilter;
    const QDate day = today();
    // The page as it will be once this load publishes, if nothing changes
    // meanwhile: loaded, with the open projects the expansion rules give.
    HomePageState state = pageState();
    state.isLoading = false;
    state.hasLoaded = true;
    const quint64 version = m_rowsVersion;
    const Expansion expansion{m_expandedProjects, m_expandedLoaded, false};
    const bool allExpanded = m_allExpanded;
    // The count before the load; the expansion rules compare it with the new one to see whether
    // the list grew or shrank.
    const qsizetype previousActive = m_snapshot.activeProjects.size();
    // Everything the task needs is captured by value, as the members belong to the main thread and
    // may change while it runs.
    runInBackground([self = QPointer(this), closed = m_closed, generation, calendarFilter, day,
                     state = std::move(state), version, expansion, allExpanded, previousActive]() mutable {
        HomeSnapshot snapshot = HomeLoader::load(HomeInboxSources::enabledSources(), calendarFilter, day);
        // The flag is reached through the captured handle, not through the model, which may be
        // gone by now.
        if (closed->load())
            return;
        BuiltRows built;
        built.version = version;
        // The stored set is passed as a function, so the settings are read only if the rules reach
        // the point of needing it.
        built.expansion = expansionAfterLoad(expansion, allExpanded, previousActive, snapshot.activeProjects,
                                             storedExpandedProjects);
        // The rows must be built with the folds as they will be after the load, not as they were
        // when it began.
        state.expandedProjects = built.expansion.projects;
        built.rows = HomeRowsModel::build(snapshot, state);
        // A page closed before this comes up lets the load go in the background.
        deliverOnMain(self, std::pair(std::move(snapshot), std::move(built)),
                      [generation](HomeViewModel *model, std::pair<HomeSnapshot, BuiltRows> loaded) {
                          model->publish(generation, std::move(loaded.first), std::move(loaded.second));
                      });
    });
}

// Hands the prepared rows out once, by move; a second call gets nothing. Nothing also comes back
// when the page has changed since they were built, and the caller then has to build rows itself.
std::optional<QList<HomeRow>> HomeViewModel::takeBuiltRows()
{
    if (!m_builtRows || m_builtRows->version != m_rowsVersion)
        return std::nullopt;
    QList<HomeRow> rows = std::move(m_builtRows->rows);
    m_builtRows.reset();
    return rows;
}

// Without prepared rows the expansion rules are applied here on the main thread.
void HomeViewModel::publish(quint64 generation, HomeSnapshot snapshot)
{
    publish(generation, std::move(snapshot), std::nullopt);
}

void HomeViewModel::publish(quint64 generation, HomeSnapshot snapshot, std::optional<BuiltRows> built)
{
    // If load 5 has published, a late load 4 is dropped without any signal. If 4 comes first it is
    // shown, and the page stays in its loading state until 5 arrives.
    if (generation < m_publishedGeneration) {
        runInBackground([old = std::move(snapshot), rows = std::move(built)] {});
        return;
    }
    m_publishedGeneration = generation;
    // A calendar reload started before this load would be older than it.
    m_calendarGeneration = qMax(m_calendarGeneration, generation);
    // Taken before the swap, while m_snapshot is still the old one.
    const qsizetype previousActive = m_snapshot.activeProjects.size();
    // The snapshot replaced holds the active projects' tasks, many thousands
    // of records in a large tree: they are let go in the background.
    std::swap(m_snapshot, snapshot);
    // A load that got the events also cancels a retry still waiting from an earlier failure.
    if (m_snapshot.calendarFailed)
        m_calendarRetry.start();
    else
        m_calendarRetry.stop();
    const bool latest = generation == m_generation;
    if (latest)
        m_isLoading = false;
    ++m_loadsPublished;
    // The rows built with the load fit when the page is what the load
    // expected: no change since it began, and no newer load under way.
    const bool builtFits = built && built->version == m_rowsVersion && latest;
    // Rows not taken, and rows that do not fit, are let go in the background.
    std::optional<BuiltRows> untaken = std::move(m_builtRows);
    // A moved-from optional still counts as holding a value, so it has to be emptied explicitly.
    m_builtRows.reset();
    if (builtFits) {
        // The expansion worked out with the load is taken over as it is, because the rows already
        // show it. Otherwise the rules run again on the present state, which keeps what the user
        // opened or closed meanwhile.
        m_expandedProjects = built->expansion.projects;
        m_expandedLoaded = built->expansion.loaded;
        // Saving waits until here so that a load whose result is dropped writes nothing to the
        // settings.
        if (built->expansion.save)
            saveExpandedProjects();
    } else {
        applyExpansionRules(previousActive);
    }
    touch();
    if (builtFits) {
        // The rows still carry the version from the start of the load. They are stamped with the
        // current one after touch(), or takeBuiltRows would turn them away.
        built->version = m_rowsVersion;
        m_builtRows = std::move(built);
        built.reset();
    }
    // After the swap `snapshot` holds the replaced data.
    runInBackground([old = std::move(snapshot), untaken = std::move(untaken), unfit = std::move(built)] {});
    Q_EMIT changed();
    Q_EMIT loadFinished();
}

// Queries only the events and leaves the rest of the snapshot alone. It has a generation counter
// of its own, so it neither starts a page load nor shows the loading state.
void HomeViewModel::reloadCalendarEvents()
{
    const quint64 generation = ++m_calendarGeneration;
    const CalendarFilterSettings filter = m_calendarFilter;
    runInBackground([this, self = QPointer(this), generation, filter] {
        std::optional<QList<CalendarEvent>> events = HomeCalendarQuery::loadEvents(filter);
        runOnMain(self, [this, generation, events = std::move(events)]() mutable {
            // Only the newest query may answer: when the filter changes twice in a row, the first
            // reply is dropped whatever order they arrive in.
            if (generation != m_calendarGeneration)
                return;
            // A failed query empties the list too, so events fetched under an earlier filter do
            // not stay on the page; the flag tells this from a day without events.
            m_snapshot.calendarFailed = !events;
            m_snapshot.calendarEvents = std::move(events).value_or(QList<CalendarEvent>());
            // Events not known are asked for again: a bridge that was still
            // starting, or stalled, shows them once it answers.
            if (m_snapshot.calendarFailed)
                m_calendarRetry.start();
            else
                m_calendarRetry.stop();
            touch();
            Q_EMIT changed();
        });
    });
}

void HomeViewModel::setCalendarFilter(const CalendarFilterSettings &filter)
{
    // Set before the reload, which takes its copy of the filter at once. The events already held
    // stay until the answer comes.
    m_calendarFilter = filter;
    reloadCalendarEvents();
    storeJson(calendarFilterKey, QJsonDocument(filter.toJson()));
    touch();
    Q_EMIT changed();
}

// Needs no load: the snapshot keeps the unfiltered tasks, and the filter is applied when rows are
// made.
void HomeViewModel::setTaskFilter(const TaskFilterSettings &filter)
{
    m_taskFilter = filter;
    storeJson(taskFilterKey, QJsonDocument(filter.toJson()));
    touch();
    Q_EMIT changed();
}

void HomeViewModel::setProjectFilter(const TaskFilterSettings &filter)
{
    m_projectFilter = filter;
    storeJson(projectFilterKey, QJsonDocument(filter.toJson()));
    touch();
    Q_EMIT changed();
}

// Each filter is read on its own, so one that is missing or unreadable keeps its present value
// without affecting the others. No signal is sent; start() loads right after.
void HomeViewModel::loadFilterSettings()
{
    if (const auto doc = storedJson(calendarFilterKey); doc && doc->isObject())
        if (const auto filter = CalendarFilterSettings::fromJson(doc->object()))
            m_calendarFilter = *filter;
    if (const auto doc = storedJson(taskFilterKey); doc && doc->isObject())
        if (const auto filter = TaskFilterSettings::fromJson(doc->object()))
            m_taskFilter = *filter;
    if (const auto doc = storedJson(projectFilterKey); doc && doc->isObject())
        if (const auto filter = TaskFilterSettings::fromJson(doc->object()))
            m_projectFilter = *filter;
}

// Gathers in one value all that the rows depend on besides the snapshot, so that they can be built
// on another thread.
HomePageState HomeViewModel::pageState() const
{
    HomePageState state;
    state.calendarFilter = m_calendarFilter;
    state.taskFilter = m_taskFilter;
    state.projectFilter = m_projectFilter;
    // The section's enum value is the index into the array, so a new section needs room there and
    // an entry in this list.
    for (HomeSection section : {HomeSection::Calendar, HomeSection::TodayWork, HomeSection::ActiveProjects,
                                HomeSection::StuckProjects})
        state.collapsed[static_cast<size_t>(section)] = isCollapsed(section);
    state.expandedProjects = m_expandedProjects;
    state.isLoading = m_isLoading;
    state.hasLoaded = hasLoaded();
    state.today = today();
    return state;
}

// Filtered afresh at each call against the current day, so callers should keep the result instead
// of asking repeatedly.
QList<TaskItem> HomeViewModel::filteredTodayTasks() const
{
    return HomeSelection::filterTasks(m_snapshot.todayTasks, m_taskFilter, today());
}

QList<ActiveProject> HomeViewModel::filteredActiveProjects() const
{
    return HomeSelection::filterProjects(m_snapshot.activeProjects, m_projectFilter, today());
}

QList<DeduplicatedCalendarEvent> HomeViewModel::calendarRows() const
{
    return DeduplicatedCalendarEvent::deduplicate(m_snapshot.calendarEvents);
}

// These names are kept in the user's settings; changing one forgets how that section was folded.
QString HomeViewModel::collapsedKey(HomeSection section)
{
    switch (section) {
    case HomeSection::Calendar:
        return QStringLiteral("home.calendar.collapsed");
    case HomeSection::TodayWork:
        return QStringLiteral("home.todayWork.collapsed");
    case HomeSection::ActiveProjects:
        return QStringLiteral("home.activeProjects.collapsed");
    case HomeSection::StuckProjects:
        return QStringLiteral("home.stuckProjects.collapsed");
    }
    return {};
}

// A section with no stored choice is open.
bool HomeViewModel::isCollapsed(HomeSection section) const
{
    return Defaults::standard().boolean(collapsedKey(section)).value_or(false);
}

void HomeViewModel::toggleCollapsed(HomeSection section)
{
    // The fold state lives only in the settings, so it must be written before the signal makes the
    // view read it.
    Defaults::standard().setValue(collapsedKey(section), !isCollapsed(section));
    touch();
    Q_EMIT changed();
}

// Nothing means no usable list was stored, while an empty set means one was stored with no project
// open. Entries that are not strings are skipped.
std::optional<QSet<QString>> HomeViewModel::storedExpandedProjects()
{
    const auto doc = storedJson(expandedProjectsKey);
    if (!doc || !doc->isArray())
        return std::nullopt;
    QSet<QString> ids;
    for (const QJsonValue &value : doc->array())
        if (value.isString())
            ids.insert(value.toString());
    return ids;
}

void HomeViewModel::saveExpandedProjects()
{
    QStringList ids(m_expandedProjects.cbegin(), m_expandedProjects.cend());
    // A set has no fixed order; sorting makes the same projects give the same stored text.
    ids.sort();
    storeJson(expandedProjectsKey, QJsonDocument(QJsonArray::fromStringList(ids)));
}

// Decides which projects are open after a load. It works only on its arguments, so reload can run
// it in the background and applyExpansionRules on the main thread with the same outcome. The
// caller does the saving when `save` comes back true.
HomeViewModel::Expansion HomeViewModel::expansionAfterLoad(Expansion current, bool allExpanded,
                                                           qsizetype previousActiveCount,
                                                           const QList<ActiveProject> &active,
                                                           const std::function<std::optional<QSet<QString>>()> &stored)
{
    current.save = false;
    if (active.isEmpty()) {
        // The section is gone; its entry rule runs again when it returns.
        current.loaded = false;
        return current;
    }
    // The entry rule, for the first load that has active projects: the stored set replaces the
    // current one. If that leaves nothing open and all are meant to be expanded, each project is
    // opened. This is not saved, as it can be derived again.
    if (!current.loaded) {
        current.loaded = true;
        if (auto ids = stored())
            current.projects = std::move(*ids);
        if (current.projects.isEmpty() && allExpanded)
            for (const ActiveProject &entry : active)
                current.projects.insert(entry.project.id);
        return current;
    }
    // Later loads act only on a changed count. Going from three projects to four with everything
    // expanded opens those not yet open; with three again, the folds stay as they are.
    if (active.size() == previousActiveCount || !allExpanded)
        return current;
    for (const ActiveProject &entry : active)
        if (!current.projects.contains(entry.project.id)) {
            // Saving is asked for only when a project was really added.
            current.projects.insert(entry.project.id);
            current.save = true;
        }
    return current;
}

// Must run after the new snapshot is in place, with the active count of the one before it.
void HomeViewModel::applyExpansionRules(qsizetype previousActiveCount)
{
    Expansion result = expansionAfterLoad(Expansion{m_expandedProjects, m_expandedLoaded, false}, m_allExpanded,
                                          previousActiveCount, m_snapshot.activeProjects, storedExpandedProjects);
    m_expandedProjects = std::move(result.projects);
    m_expandedLoaded = result.loaded;
    if (result.save)
        saveExpandedProjects();
}

void HomeViewModel::setProjectExpanded(const QString &projectId, bool expanded)
{
    if (expanded)
        m_expandedProjects.insert(projectId);
    else
        m_expandedProjects.remove(projectId);
    saveExpandedProjects();
    touch();
    Q_EMIT changed();
}

void HomeViewModel::toggleAllProjects()
{
    m_allExpanded = !m_allExpanded;
    Defaults::standard().setValue(allExpandedKey, m_allExpanded);
    // Starting from an empty set also drops the ids of projects no longer listed.
    m_expandedProjects.clear();
    // Only projects that pass the current filter are opened; those it hides stay closed.
    if (m_allExpanded)
        for (const ActiveProject &entry : filteredActiveProjects())
            m_expandedProjects.insert(entry.project.id);
    saveExpandedProjects();
    touch();
    Q_EMIT changed();
}

// Moves one inbox relative to another, by id. The new order is stored for later loads and applied
// to the snapshot at once, without loading.
void HomeViewModel::reorderInbox(const QString &from, const QString &to)
{
    QStringList ids;
    for (const HomeInboxSource &source : std::as_const(m_snapshot.sources))
        ids.append(source.id);
    // No order comes back when there is nothing to move, and then neither the settings nor the
    // page is touched.
    const auto order = HomeInboxSources::reorderedIds(ids, from, to);
    if (!order)
        return;
    HomeInboxSources::reorderSources(*order);
    // The squares keep their counts and take the new order at once.
    QList<HomeInboxSource> sources;
    // Sources are picked in the new order, and one whose id is not in it would be left out. The
    // counts are stored apart from the list, so they need no moving.
    for (const QString &id : *order)
        for (const HomeInboxSource &source : std::as_const(m_snapshot.sources))
            if (source.id == id)
                sources.append(source);
    m_snapshot.sources = sources;
    touch();
    Q_EMIT changed();
}

// The month flag is tested before the week flag, and with neither set the title speaks of today.
QString HomeViewModel::calendarSectionTitle() const
{
    if (m_calendarFilter.showNextMonthOnly)
        return L::text(QStringLiteral("home.thisMonthsCalendar"));
    if (m_calendarFilter.showNextWeekOnly)
        return L::text(QStringLiteral("home.thisWeeksCalendar"));
    return L::text(QStringLiteral("home.todaysCalendar"));
}

// Unlike the calendar, no flag here means no window, so the title falls back to upcoming work.
QString HomeViewModel::workSectionTitle() const
{
    if (m_taskFilter.showNextMonthOnly)
        return L::text(QStringLiteral("home.thisMonthsWork"));
    if (m_taskFilter.showNextWeekOnly)
        return L::text(QStringLiteral("home.thisWeeksWork"));
    if (m_taskFilter.showTodayOnly)
        return L::text(QStringLiteral("home.todaysWork"));
    return L::text(QStringLiteral("home.upcomingWork"));
}

// Tests the flags in the same order as workSectionTitle; change both together, or symbol and title
// will disagree.
QString HomeViewModel::workSectionIcon() const
{
    if (m_taskFilter.showNextMonthOnly)
        return QStringLiteral("calendar");
    if (m_taskFilter.showNextWeekOnly)
        return QStringLiteral("calendar.badge.clock");
    if (m_taskFilter.showTodayOnly)
        return QStringLiteral("bolt.circle.fill");
    return QStringLiteral("tray.full.fill");
}

// Follows the order of workSectionTitle but reads the projects' own filter, so the two sections
// can show different windows.
QString HomeViewModel::projectsSectionTitle() const
{
    if (m_projectFilter.showNextMonthOnly)
        return L::text(QStringLiteral("home.thisMonthsProjects"));
    if (m_projectFilter.showNextWeekOnly)
        return L::text(QStringLiteral("home.thisWeeksProjects"));
    if (m_projectFilter.showTodayOnly)
        return L::text(QStringLiteral("home.todaysProjects"));
    return L::text(QStringLiteral("home.activeProjects"));
}

#include "moc_HomeViewModel.cpp"
