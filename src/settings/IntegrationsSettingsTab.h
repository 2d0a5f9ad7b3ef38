#pragma once

#include "settings/CalendarItem.h"
#include "settings/ReminderListItem.h"

#include <QList>
#include <QWidget>

#include <functional>

class ConfigBinding;
class QCheckBox;
class QLabel;
class QListWidget;
class QListWidgetItem;
class QSplitter;
class QVBoxLayout;

// The Integrations tab: the calendar, reminders and mail switches of the
// window's configuration record, the state of halvornd and halvorn-bridge,
// and the calendars and reminder lists halvornd uses for GTD. The lists come
// from halvorn-bridge each time the tab is shown; a change of one row sends
// halvornd the whole list of enabled titles and a save, in the order the
// changes were made. A list with no rows says why: still loading, nothing
// there, or halvorn-bridge not answering. A Reminders list turned on or off
// elsewhere (the Inbox Sources tab) shows here as soon as halvornd took it;
// a switch turned here makes the inbox sources discover again.
class IntegrationsSettingsTab : public QWidget
{
    Q_OBJECT
public:
    IntegrationsSettingsTab(ConfigBinding &config, std::function<void()> onSave, QWidget *parent = nullptr);

    const QList<CalendarItem> &availableCalendars() const { return m_calendars; }
    const QList<ReminderListItem> &availableReminderLists() const { return m_reminderLists; }
    bool isLoading() const { return m_isLoading; }

    void loadIntegrations();
    // Switches a row as a user would; false when there is no such row.
    bool setCalendarEnabled(int row, bool enabled);
    bool setReminderListEnabled(int row, bool enabled);

Q_SIGNALS:
    // After each fetch of the lists, answered or not.
    void calendarsLoaded();
    void reminderListsLoaded();
    void statusChecked();
    // After halvornd answered (or failed) the set and save of a change.
    void selectionStored(bool stored);

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // The steps of building the tab: the switches and the daemons' state
    // on the left, the calendars and reminder lists on the right, and the
    // rows' clicks and keys.
    void buildServices(QSplitter *splitter);
    void buildLists(QSplitter *splitter);
    void connectRows();
    // Where a list stands; an empty list says which, instead of an empty box.
    enum class ListState { loading, unanswered, loaded };

    void showConfig();
    // Marks each row as the window's configuration has it.
    void markRows();
    void showListState(QListWidget *list, QLabel *placeholder, ListState state, const QString &loading,
                       const QString &empty);
    void showCalendars();
    void showReminderLists();
    void updateEnabledCalendars();
    // Turns one Reminders list on or off in halvornd's enabled lists alone
    // (ReminderListSetting), then config/save.
    void storeReminderList(const QString &title, bool enabled);
    void storeSelection(bool calendars, const QStringList &titles);
    // One of the three switches ("calendar", "reminders", "mail"), through
    // halvornd (config/set, then config/save).
    void storeSwitch(const QString &integration, bool on);
    void checkStatus();

    ConfigBinding &m_config;
    std::function<void()> m_onSave;
    QList<CalendarItem> m_calendars;
    QList<ReminderListItem> m_reminderLists;
    bool m_isLoading = true;
    ListState m_calendarState = ListState::loading;
    ListState m_reminderState = ListState::loading;
    quint64 m_generation = 0;
    int m_listChanges = 0; // list changes of this tab whose answer has not come back
    QCheckBox *m_calendarSwitch = nullptr;
    QCheckBox *m_remindersSwitch = nullptr;
    QCheckBox *m_mailSwitch = nullptr;
    QLabel *m_halvorndStatus = nullptr;
    QLabel *m_bridgeStatus = nullptr;
    QWidget *m_calendarPanel = nullptr;
    QWidget *m_reminderPanel = nullptr;
    QVBoxLayout *m_rightColumn = nullptr;
    QListWidget *m_calendarList = nullptr;
    QListWidget *m_reminderList = nullptr;
    QLabel *m_calendarPlaceholder = nullptr;
    QLabel *m_reminderPlaceholder = nullptr;
    QLabel *m_error = nullptr;
};
