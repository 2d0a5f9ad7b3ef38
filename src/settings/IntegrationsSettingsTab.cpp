/*
 * Lets the user switch integrations on and off and choose calendars and reminder lists, and shows
 * whether two background services answer. Showing the tab asks for the lists and the state on a
 * background thread, and the answers return to the main thread, where the widgets are touched. A
 * user's change goes first into the rows and m_config, then through one serial queue to the
 * service, and its outcome comes back as the error line and a signal. Changes made elsewhere enter
 * through m_config's signals or a notification. Callbacks from the background hold the tab by
 * QPointer and stop if it is gone.
 */
#include "settings/IntegrationsSettingsTab.h"

#include "base/L.h"
#include "base/SerialQueue.h"
#include "data/BridgeClient.h"
#include "data/HalvornClient.h"
#include "data/inboxsources/InboxSourceDiscovery.h"
#include "data/inboxsources/ReminderListSetting.h"
#include "kit/Contrast.h"
#include "kit/SymbolIcon.h"
#include "kit/TextStyle.h"
#include "kit/Theme.h"
#include "kit/ThemeAwareView.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "settings/ConfigBinding.h"
#include "settings/HalvornConfig.h"
#include "settings/SecondaryLabel.h"
#include "settings/SettingsForm.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPointer>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// Changes of the enabled lists go to halvornd one after another, so the
// last change the user made is the one halvornd keeps. Never destroyed: a
// pending change is not waited for at quit.
SerialQueue &integrationWrites()
{
    // The queue is created at the first write and shared by every tab in the process, so writes
    // from two tabs are also kept in order.
    static SerialQueue *queue = new SerialQueue;
    return *queue;
}

// A row's mark: a filled check in the accent colour when the entry is on,
// an empty circle otherwise, then a dot in the entry's own colour. Drawn
// here so both themes show the off state clearly.
QIcon choiceIcon(bool enabled, const QColor &color, const QWidget *widget)
{
    const Theme &theme = ThemeAwareView::themeFor(widget);
    const qreal dpr = widget->devicePixelRatioF();
    // The pixmap is sized in device pixels and then told its ratio, so the drawing below can use
    // logical units. At a ratio of 2 it has 88 by 40 pixels but is still painted as 44 by 20.
    QPixmap pixmap(QSize(44, 20) * dpr);
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPixmap mark = SymbolIcon::pixmap(enabled ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"),
                                            enabled ? theme.accent() : theme.textSecondary(), 18, dpr);
    // The source rectangle is the mark's full pixel size and the target is 18 by 18 logical units,
    // so the mark has the same size at any ratio. It covers x 1 to 19 and the dot x 29 to 39, and
    // both are centred in the height of 20.
    painter.drawPixmap(QRectF(1, 1, 18, 18), mark, QRectF(mark.rect()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(QRectF(29, 5, 10, 10));
    return QIcon(pixmap);
}

// Makes a panel's title line. The glyph is turned into a symbol name first, and fallbackSymbol is
// drawn when there is no symbol for it, so the line has an icon either way.
QWidget *panelHeader(const QString &glyph, const QString &fallbackSymbol, const QColor &color, const QString &title,
                     QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *icon = new QLabel(row);
    const QString symbol = SymbolIcon::symbolForGlyph(glyph).value_or(fallbackSymbol);
    icon->setPixmap(SymbolIcon::pixmap(symbol, color, 18, parent->devicePixelRatioF()));
    auto *label = new QLabel(title, row);
    label->setFont(TextStyle::headline());
    layout->addWidget(icon);
    layout->addWidget(label, 1);
    return row;
}

QListWidget *choiceList(const QString &objectName, const QString &accessibleName, QWidget *parent)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(objectName);
    list->setAccessibleName(accessibleName);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // This must match the size choiceIcon paints. A smaller icon size would shrink the mark and
    // the dot.
    list->setIconSize(QSize(44, 20));
    return list;
}

// The list's place in its panel: the list while it has rows, else the line
// that says why it has none, at the top.
QStackedWidget *listOrPlaceholder(QListWidget *list, QLabel *placeholder, QWidget *parent)
{
    auto *stack = new QStackedWidget(parent);
    placeholder->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    placeholder->setWordWrap(true);
    // The placeholder goes in first and so is the page shown at the start. Adding a page also
    // makes the stack its parent, and showListState relies on that to find the stack from the
    // list.
    stack->addWidget(placeholder);
    stack->addWidget(list);
    return stack;
}

// Adds a named row to the form and returns its empty label. The accessible name repeats the row's
// name, because the label's own text will only be the state.
QLabel *statusLine(QFormLayout *form, const QString &name, const QString &objectName)
{
    auto *label = new QLabel(form->parentWidget());
    label->setObjectName(objectName);
    label->setAccessibleName(name);
    form->addRow(name, label);
    return label;
}

// The daemon's state as a green or red dot and a word; the dot is made
// readable on the theme's background and drawn again when the theme
// changes (the state is kept on the label).
void showRunning(QLabel *label, bool running)
{
    // The property exists only after the first result. Until then changeEvent finds it invalid and
    // leaves the "checking" text alone.
    label->setProperty("running", running);
    const QColor dot = Contrast::readable(running ? QColor(0x34, 0xC7, 0x59) : QColor(0xFF, 0x3B, 0x30),
                                          ThemeAwareView::themeFor(label).background());
    // The colour needs rich text, so the translated word is escaped to keep characters such as &
    // or < from being read as markup.
    label->setText(QStringLiteral("<span style=\"color:%1\">●</span> %2")
                       .arg(dot.name(), (running ? L::Settings::connected() : L::Settings::notRunning()).toHtmlEscaped()));
}

} // namespace

// The order matters: the build functions create the widgets that connectRows, showCalendars and
// showReminderLists use, and both lists must exist before either is shown, since showListState
// counts the rows of both. Nothing is fetched here; that waits for showEvent.
IntegrationsSettingsTab::IntegrationsSettingsTab(ConfigBinding &config, std::function<void()> onSave, QWidget *parent)
    : QWidget(parent), m_config(config), m_onSave(std::move(onSave))
{
    setObjectName(QStringLiteral("IntegrationsSettingsTab"));
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(splitter);
    buildServices(splitter);
    buildLists(splitter);
    // Extra width goes to the right side, and the left one is also held between 230 and 300 by
    // buildServices.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({250, 500});
    connectRows();
    showCalendars();
    showReminderLists();
    connect(&m_config, &ConfigBinding::changed, this, &IntegrationsSettingsTab::showConfig);
    // The Reminders lists are one setting of halvornd's, which the Inbox
    // Sources tab changes too: each change taken is shown here at once.
    NotificationCenter::instance().observe(reminderListsDidChange, this, [this](const Notification &note) {
        // While a change of this tab's is pending, the notified lists may be older than what the
        // user has just clicked, and taking them would flip the row back for a moment.
        if (m_listChanges > 0)
            return; // a change of this tab's is under way; its answer follows
        const QStringList lists = note.userInfo.value(QStringLiteral("lists")).toStringList();
        // Only the copy in m_config is updated. The setting has already been changed by whoever
        // sent the notice, so nothing is written back.
        m_config.edit([&](ConfigData &c) { c.enabledReminderLists = lists; });
        markRows();
    });
    // The lists may arrive before the window's configuration: a newly loaded
    // record marks the rows again.
    connect(&m_config, &ConfigBinding::replaced, this, &IntegrationsSettingsTab::markRows);
    // Sets the switches and panels to the current configuration. The switch handlers are connected
    // by now, but they find the configuration already equal to the box and write nothing.
    showConfig();
}

// Left: the three switches and the daemons' state.
void IntegrationsSettingsTab::buildServices(QSplitter *splitter)
{
    auto *left = new QWidget(splitter);
    left->setMinimumWidth(230);
    left->setMaximumWidth(300);
    auto *leftColumn = new QVBoxLayout(left);
    QFormLayout *services = SettingsForm::section(left, L::Settings::appleServices());
    // The helper captures locals by reference, which is fine because it is called only inside this
    // function. The switch handlers below outlive the function and capture just the tab.
    auto addSwitch = [&](const QString &label, const QString &name) {
        auto *box = new QCheckBox(label, left);
        box->setObjectName(name);
        box->setAccessibleName(label);
        services->addRow(box);
        return box;
    };
    m_calendarSwitch = addSwitch(L::Settings::calendar(), QStringLiteral("calendarEnabled"));
    m_remindersSwitch = addSwitch(L::Settings::reminders(), QStringLiteral("remindersEnabled"));
    m_mailSwitch = addSwitch(L::Settings::mail(), QStringLiteral("mailEnabled"));
    // The toggled signal comes from showConfig's setChecked as well as from the user. The
    // comparison tells them apart: after a load the configuration already has the new value and
    // the handler stops, while after a click it still has the old one. Without it, showing a
    // configuration would write it back. The other two switches work the same way.
    connect(m_calendarSwitch, &QCheckBox::toggled, this, [this](bool on) {
        if (m_config.value().calendarEnabled == on)
            return;
        // The configuration is edited before the write is queued, so the box and m_config agree at
        // once and a changed signal from this edit finds nothing left to switch.
        m_config.edit([on](ConfigData &c) { c.calendarEnabled = on; });
        storeSwitch(QStringLiteral("calendar"), on);
    });
    connect(m_remindersSwitch, &QCheckBox::toggled, this, [this](bool on) {
        if (m_config.value().remindersEnabled == on)
            return;
        m_config.edit([on](ConfigData &c) { c.remindersEnabled = on; });
        storeSwitch(QStringLiteral("reminders"), on);
    });
    connect(m_mailSwitch, &QCheckBox::toggled, this, [this](bool on) {
        if (m_config.value().mailEnabled == on)
            return;
        m_config.edit([on](ConfigData &c) { c.mailEnabled = on; });
        storeSwitch(QStringLiteral("mail"), on);
    });
    QFormLayout *daemon = SettingsForm::section(left, L::Settings::halvornDaemon());
    m_halvorndStatus = statusLine(daemon, QStringLiteral("halvornd"), QStringLiteral("halvorndStatus"));
    m_bridgeStatus = statusLine(daemon, QStringLiteral("halvorn-bridge"), QStringLiteral("bridgeStatus"));
    // This text stands until checkStatus has its first answer.
    m_halvorndStatus->setText(L::Settings::checking());
    m_bridgeStatus->setText(L::Settings::checking());
    leftColumn->addStretch(1);

}

// Right: the calendars and the reminder lists.
void IntegrationsSettingsTab::buildLists(QSplitter *splitter)
{
    auto *right = new QWidget(splitter);
    auto *rightColumn = new QVBoxLayout(right);
    // Each panel is a widget of its own, so showConfig can hide the heading, hint and list
    // together when the service is switched off.
    m_calendarPanel = new QWidget(right);
    auto *calendarColumn = new QVBoxLayout(m_calendarPanel);
    calendarColumn->setContentsMargins(0, 0, 0, 0);
    calendarColumn->addWidget(panelHeader(QString::fromUcs4(U"\U000F00ED", 1), QStringLiteral("calendar"), CalendarItem::standardBlue(),
                                          L::Settings::calendarsForGTD(), m_calendarPanel));
    calendarColumn->addWidget(new SecondaryLabel(L::Settings::selectCalendars(), m_calendarPanel));
    m_calendarList = choiceList(QStringLiteral("calendarList"), L::Settings::calendarsForGTD(), m_calendarPanel);
    m_calendarPlaceholder = new SecondaryLabel(QString(), m_calendarPanel);
    m_calendarPlaceholder->setObjectName(QStringLiteral("calendarListPlaceholder"));
    calendarColumn->addWidget(listOrPlaceholder(m_calendarList, m_calendarPlaceholder, m_calendarPanel), 1);
    m_reminderPanel = new QWidget(right);
    auto *reminderColumn = new QVBoxLayout(m_reminderPanel);
    reminderColumn->setContentsMargins(0, 0, 0, 0);
    reminderColumn->addWidget(panelHeader(QString::fromUcs4(U"\U000F009E", 1), QStringLiteral("checklist"), ReminderListItem::standardOrange(),
                                          L::Settings::reminderListsForGTD(), m_reminderPanel));
    reminderColumn->addWidget(new SecondaryLabel(L::Settings::selectReminderLists(), m_reminderPanel));
    m_reminderList = choiceList(QStringLiteral("reminderList"), L::Settings::reminderListsForGTD(), m_reminderPanel);
    m_reminderPlaceholder = new SecondaryLabel(QString(), m_reminderPanel);
    m_reminderPlaceholder->setObjectName(QStringLiteral("reminderListPlaceholder"));
    reminderColumn->addWidget(listOrPlaceholder(m_reminderList, m_reminderPlaceholder, m_reminderPanel), 1);
    // One error line serves the switches and both lists, so it shows the outcome of the latest
    // write that came back.
    m_error = new SecondaryLabel(QString(), right, true);
    m_error->setObjectName(QStringLiteral("integrationsError"));
    m_error->hide();
    rightColumn->addWidget(m_calendarPanel, 1);
    rightColumn->addWidget(m_reminderPanel, 1);
    rightColumn->addWidget(m_error);
    // This stretch has to stay the last item: showListState reaches it as count() - 1 and gives it
    // the spare height when both lists are empty.
    rightColumn->addStretch(0);
    m_rightColumn = rightColumn;
}

void IntegrationsSettingsTab::connectRows()
{
    // A click on a row, or Space on the current one, switches it.
    auto toggleCalendar = [this](QListWidgetItem *item) {
        // The show functions add one row per entry in the same order, so the row number is also
        // the index into m_calendars. It is looked up first because switching an entry clears the
        // list and deletes the item; the item must not be used afterwards.
        const int row = m_calendarList->row(item);
        if (row >= 0 && row < m_calendars.size())
            setCalendarEnabled(row, !m_calendars.at(row).enabled);
    };
    auto toggleReminderList = [this](QListWidgetItem *item) {
        const int row = m_reminderList->row(item);
        if (row >= 0 && row < m_reminderLists.size())
            setReminderListEnabled(row, !m_reminderLists.at(row).enabled);
    };
    connect(m_calendarList, &QListWidget::itemClicked, this, toggleCalendar);
    connect(m_reminderList, &QListWidget::itemClicked, this, toggleReminderList);
    for (QListWidget *list : {m_calendarList, m_reminderList}) {
        // With the widget-only context the shortcut works just while its own list has the focus,
        // so Space in one list can't switch a row in the other.
        auto *space = new QShortcut(QKeySequence(Qt::Key_Space), list, nullptr, nullptr, Qt::WidgetShortcut);
        // The two helpers are copied into the handler because they are locals of this function. An
        // empty list has no current item, and Space then does nothing.
        connect(space, &QShortcut::activated, list, [list, toggleCalendar, toggleReminderList, this] {
            if (QListWidgetItem *item = list->currentItem())
                list == m_calendarList ? toggleCalendar(item) : toggleReminderList(item);
        });
    }
}

// Takes the on and off marks from m_config and draws both lists again, without asking the service.
// Entries are matched by title, so two with the same title get the same mark.
void IntegrationsSettingsTab::markRows()
{
    for (CalendarItem &calendar : m_calendars)
        calendar.enabled = m_config.value().enabledCalendars.contains(calendar.title);
    for (ReminderListItem &list : m_reminderLists)
        list.enabled = m_config.value().enabledReminderLists.contains(list.title);
    showCalendars();
    showReminderLists();
}

void IntegrationsSettingsTab::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored. Only a show made by the program, such as opening the tab, loads the lists and
    // checks the services again.
    if (!event->spontaneous()) {
        loadIntegrations();
        checkStatus();
    }
}

void IntegrationsSettingsTab::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // A palette change can arrive while the constructor is still running, before the lists have
    // been built, hence the null check.
    if (event->type() == QEvent::PaletteChange && m_calendarList) {
        // The marks are drawn in the theme's colours.
        showCalendars();
        showReminderLists();
        for (QLabel *status : {m_halvorndStatus, m_bridgeStatus}) {
            if (status->property("running").isValid())
                showRunning(status, status->property("running").toBool());
        }
    }
}

// Brings the switches and panels in line with the configuration. Hiding a panel doesn't touch its
// rows or the chosen titles, so they are there again when the service is switched back on.
void IntegrationsSettingsTab::showConfig()
{
    const ConfigData &c = m_config.value();
    m_calendarSwitch->setChecked(c.calendarEnabled);
    m_remindersSwitch->setChecked(c.remindersEnabled);
    m_mailSwitch->setChecked(c.mailEnabled);
    m_calendarPanel->setVisible(c.calendarEnabled);
    m_reminderPanel->setVisible(c.remindersEnabled);
}

// Asks for both lists in the background and shows each as soon as it arrives. Rows already on
// screen stay until a new answer replaces them; the loading text appears only for a list that has
// none.
void IntegrationsSettingsTab::loadIntegrations()
{
    // Each load gets a number, and an answer is used only if its number is still the newest. If
    // the tab is shown twice quickly, the loads are 1 and 2, and a late answer of load 1 is
    // dropped instead of overwriting that of load 2.
    const quint64 generation = ++m_generation;
    if (m_calendars.isEmpty() && m_calendarState != ListState::loading) {
        m_calendarState = ListState::loading;
        showCalendars();
    }
    if (m_reminderLists.isEmpty() && m_reminderState != ListState::loading) {
        m_reminderState = ListState::loading;
        showReminderLists();
    }
    // The tab can be closed while the service is still being asked. The pointer then becomes null,
    // and the answers are dropped.
    QPointer<IntegrationsSettingsTab> self(this);
    runInBackground([self, generation] {
        const auto calendars = HalvornConfig::getAvailableCalendars();
        runOnMain(self, [self, generation, calendars] {
            if (!self || generation != self->m_generation)
                return;
            // Without an answer the rows shown before stay; an empty list
            // says why it is empty.
            self->m_calendarState = calendars ? ListState::loaded : ListState::unanswered;
            // No answer and an empty answer differ here: without one the old rows are kept, while
            // an empty list replaces them and leads to the "none available" text.
            if (calendars) {
                QList<CalendarItem> items;
                for (const QJsonObject &entry : *calendars) {
                    CalendarItem item = CalendarItem::fromJson(entry);
                    // Whether an entry is on is set from this tab's configuration by title. The
                    // rows are marked again in markRows if the configuration is loaded later than
                    // the lists.
                    item.enabled = self->m_config.value().enabledCalendars.contains(item.title);
                    items.append(item);
                }
                self->m_calendars = items;
            }
            self->showCalendars();
            // The signal also follows a load that got no answer, so a listener mustn't take it as
            // proof of new rows. An outdated load doesn't send it.
            Q_EMIT self->calendarsLoaded();
        });
        // This query starts only after the calendar query has returned, but the calendars have
        // been handed to the main thread by then and don't wait for it.
        const auto lists = HalvornConfig::getAvailableReminderLists();
        runOnMain(self, [self, generation, lists] {
            if (!self || generation != self->m_generation)
                return;
            // The reminder lists keep a state of their own, so one list can be loaded while the
            // other has had no answer.
            self->m_reminderState = lists ? ListState::loaded : ListState::unanswered;
            if (lists) {
                QList<ReminderListItem> items;
                for (const QJsonObject &entry : *lists) {
                    ReminderListItem item = ReminderListItem::fromJson(entry);
                    item.enabled = self->m_config.value().enabledReminderLists.contains(item.title);
                    items.append(item);
                }
                self->m_reminderLists = items;
                self->m_isLoading = false;
            }
            self->showReminderLists();
            Q_EMIT self->reminderListsLoaded();
        });
    });
}

// Chooses between the list and its placeholder, shares out the height of the right side and sets
// the placeholder's text. It goes by the number of rows in the widget, so it must be called after
// the rows have been added, as both show functions do.
void IntegrationsSettingsTab::showListState(QListWidget *list, QLabel *placeholder, ListState state,
                                            const QString &loading, const QString &empty)
{
    if (auto *stack = qobject_cast<QStackedWidget *>(list->parentWidget())) {
        stack->setCurrentWidget(list->count() > 0 ? static_cast<QWidget *>(list) : placeholder);
        // A panel that only says why it has no rows is as tall as that
        // line, so the next panel follows it instead of sitting half a
        // window lower; the room left goes below the panels.
        const bool rows = list->count() > 0;
        stack->setSizePolicy(QSizePolicy::Preferred, rows ? QSizePolicy::Expanding : QSizePolicy::Maximum);
        // The hidden list's size counts in the stack's only while it shows.
        list->setSizePolicy(rows ? QSizePolicy::Expanding : QSizePolicy::Ignored,
                            rows ? QSizePolicy::Expanding : QSizePolicy::Ignored);
        // The stretches depend on both lists, so both are counted whichever one has changed. With
        // 3 calendars and no reminder lists the calendar panel gets 1 and the reminder panel and
        // the closing stretch 0; with both lists empty the panels get 0 and the stretch 1.
        const bool calendarRows = m_calendarList->count() > 0;
        const bool reminderRows = m_reminderList->count() > 0;
        m_rightColumn->setStretchFactor(m_calendarPanel, calendarRows ? 1 : 0);
        m_rightColumn->setStretchFactor(m_reminderPanel, reminderRows ? 1 : 0);
        m_rightColumn->setStretch(m_rightColumn->count() - 1, calendarRows || reminderRows ? 0 : 1);
    }
    // The text is set even if the rows hide it at the moment, so it is right when the placeholder
    // next comes up.
    switch (state) {
    case ListState::loading: placeholder->setText(loading); break;
    case ListState::unanswered: placeholder->setText(L::TaskEditor::noAnswer()); break;
    case ListState::loaded: placeholder->setText(empty); break;
    }
}

void IntegrationsSettingsTab::showCalendars()
{
    // Clearing deletes the items and loses the current row. A caller that wants to keep the
    // current row has to set it again, as setCalendarEnabled does.
    m_calendarList->clear();
    for (const CalendarItem &calendar : m_calendars) {
        // The list owns the row.
        new QListWidgetItem(choiceIcon(calendar.enabled, calendar.color, m_calendarList), calendar.title, m_calendarList);
    }
    showListState(m_calendarList, m_calendarPlaceholder, m_calendarState, L::Settings::loadingCalendars(),
                  L::Areas::noCalendarsAvailable());
}

void IntegrationsSettingsTab::showReminderLists()
{
    m_reminderList->clear();
    for (const ReminderListItem &list : m_reminderLists) {
        QString text = list.title;
        // A list "Home" with 3 entries reads "Home  (3)", and with 0 just "Home". Since the row's
        // text can differ from the title, changes are stored with the title from m_reminderLists
        // and not with the item's text.
        if (list.count >= 1)
            text += QStringLiteral("  (%1)").arg(list.count);
        new QListWidgetItem(choiceIcon(list.enabled, list.color, m_reminderList), text, m_reminderList);
    }
    showListState(m_reminderList, m_reminderPlaceholder, m_reminderState, L::Settings::loadingReminderLists(),
                  L::Settings::noReminderListsAvailable());
}

// False means only that the row doesn't exist. A row that already has the wanted state returns
// true without a redraw or a write, and true doesn't say that the change was saved;
// selectionStored reports that later.
bool IntegrationsSettingsTab::setCalendarEnabled(int row, bool enabled)
{
    if (row < 0 || row >= m_calendars.size())
        return false;
    if (m_calendars.at(row).enabled != enabled) {
        m_calendars[row].enabled = enabled;
        showCalendars();
        // The redraw has dropped the current row. It is set again so that a second press of Space
        // acts on the same entry.
        m_calendarList->setCurrentRow(row);
        updateEnabledCalendars();
    }
    return true;
}

bool IntegrationsSettingsTab::setReminderListEnabled(int row, bool enabled)
{
    if (row < 0 || row >= m_reminderLists.size())
        return false;
    if (m_reminderLists.at(row).enabled != enabled) {
        m_reminderLists[row].enabled = enabled;
        showReminderLists();
        m_reminderList->setCurrentRow(row);
        // Only the one title and its new state are passed on, unlike the calendars, whose whole
        // selection is sent.
        storeReminderList(m_reminderLists.at(row).title, enabled);
    }
    return true;
}

// Collects the titles of the rows that are on, in row order, and puts them in place of the earlier
// selection. With rows A on, B off and C on, the new setting is A, C.
void IntegrationsSettingsTab::updateEnabledCalendars()
{
    QStringList titles;
    for (const CalendarItem &calendar : m_calendars)
        if (calendar.enabled)
            titles.append(calendar.title);
    m_config.edit([&](ConfigData &c) { c.enabledCalendars = titles; });
    storeSelection(true, titles);
}

// Edits the local configuration at once and then has the one list changed in the stored setting.
// When that succeeds, the lists it returns replace the local ones, so changes made from elsewhere
// are picked up too.
void IntegrationsSettingsTab::storeReminderList(const QString &title, bool enabled)
{
    m_config.edit([&](ConfigData &c) {
        // Removing the title before adding it keeps it from being listed twice: switching B on in
        // A, B gives A, B again, and switching A off gives B.
        c.enabledReminderLists.removeAll(title);
        if (enabled)
            c.enabledReminderLists.append(title);
    });
    QPointer<IntegrationsSettingsTab> self(this);
    // This is a counter because several changes can be queued at once. After two quick clicks it
    // is 2, and the first answer brings it to 1, so notices are still ignored until the second has
    // come back. It is raised and lowered on the main thread only.
    ++m_listChanges;
    integrationWrites().async([self, title, enabled] {
        // Only this list changes: the inbox sources turn lists on and off in
        // the same setting.
        const ReminderListSetting::Change change = ReminderListSetting::setEnabled(title, enabled);
        // Saving is tried only if the change was accepted, and the change counts as stored only if
        // both steps succeed.
        const bool stored = change.ok && HalvornConfig::save();
        runOnMain(self, [self, stored, lists = change.lists] {
            if (!self)
                return;
            // The count goes down for a failed change too; otherwise notices from elsewhere would
            // be ignored from then on.
            --self->m_listChanges;
            if (stored)
                self->m_config.edit([&](ConfigData &c) { c.enabledReminderLists = lists; });
            self->m_error->setText(stored ? QString() : L::Settings::saveFailed());
            self->m_error->setVisible(!stored);
            Q_EMIT self->selectionStored(stored);
        });
    });
}

// Queues a write of a complete selection, for calendars or reminder lists as the flag says. As the
// whole list is sent and the queue keeps the order, the last selection queued is the one that
// remains.
void IntegrationsSettingsTab::storeSelection(bool calendars, const QStringList &titles)
{
    QPointer<IntegrationsSettingsTab> self(this);
    integrationWrites().async([self, calendars, titles] {
        const bool set = calendars ? HalvornConfig::setEnabledCalendars(titles)
                                   : HalvornConfig::setEnabledReminderLists(titles);
        const bool saved = HalvornConfig::save();
        // Both the setting and the save must succeed. The two results are joined here, and the
        // main thread gets a single value for the error line and the signal.
        runOnMain(self, [self, stored = set && saved] {
            if (!self)
                return;
            self->m_error->setText(stored ? QString() : L::Settings::saveFailed());
            self->m_error->setVisible(!stored);
            Q_EMIT self->selectionStored(stored);
        });
    });
}

// Writes one switch and saves it. The name passed in becomes part of the key: "calendar" is sent
// as "calendar.enabled" in the section "integrations".
void IntegrationsSettingsTab::storeSwitch(const QString &integration, bool on)
{
    QPointer<IntegrationsSettingsTab> self(this);
    integrationWrites().async([self, integration, on] {
        const std::optional<QJsonObject> reply =
            HalvornConfig::query(QStringLiteral("set"), {{QStringLiteral("section"), QStringLiteral("integrations")},
                                                        {QStringLiteral("key"), integration + QStringLiteral(".enabled")},
                                                        {QStringLiteral("value"), on}});
        // A missing reply counts as a failure, and so does a reply without a true "success".
        const bool set = reply && reply->value(QStringLiteral("success")).toBool();
        const bool saved = set && HalvornConfig::save();
        // A reason exists only if the service replied and refused. With no reply, or when just the
        // save failed, it stays empty.
        const QString reason = reply && !set ? reply->value(QStringLiteral("error")).toString() : QString();
        // The rest of the program is told only after the value has been set and saved. This runs
        // on the queue's thread, so the notice is posted to the main thread, and it doesn't depend
        // on the tab still being open.
        if (set && saved)
            NotificationCenter::instance().postOnMain(integrationsDidChange);
        runOnMain(self, [self, stored = set && saved, reason] {
            if (!self)
                return;
            // Three outcomes: success clears the line, a failure without a reason shows the
            // general text, and a refusal adds its reason. With the error "denied" the line is the
            // general text, a space and "denied".
            self->m_error->setText(stored ? QString()
                                          : reason.isEmpty() ? L::Settings::saveFailed()
                                                             : L::Settings::saveFailed() + QLatin1Char(' ') + reason);
            self->m_error->setVisible(!stored);
            Q_EMIT self->selectionStored(stored);
        });
    });
}

// Asks both services one after the other in a single background task, so the two labels change
// together once the second question has been answered or has failed.
void IntegrationsSettingsTab::checkStatus()
{
    QPointer<IntegrationsSettingsTab> self(this);
    runInBackground([self] {
        // Any reply at all counts as running; its content isn't looked at. The bridge below must
        // also answer with a true "success".
        const bool halvornd = HalvornClient::query(QStringLiteral("config"), QStringLiteral("get"),
                                                   QJsonObject{{QStringLiteral("section"), QStringLiteral("paths")}})
                                  .has_value();
        const auto ping = BridgeClient::query(QStringLiteral("bridge"), QStringLiteral("ping"));
        const bool bridge = ping && ping->value(QStringLiteral("success")).toBool();
        runOnMain(self, [self, halvornd, bridge] {
            if (!self)
                return;
            // This stores the state on the label as well, from where changeEvent draws it again
            // after a theme change without asking the service.
            showRunning(self->m_halvorndStatus, halvornd);
            showRunning(self->m_bridgeStatus, bridge);
            Q_EMIT self->statusChecked();
        });
    });
}

#include "moc_IntegrationsSettingsTab.cpp"
