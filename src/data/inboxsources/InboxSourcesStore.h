#pragma once

#include "data/inboxsources/InboxSource.h"
#include "data/inboxsources/InboxSourceDiscovery.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QThreadPool>

// The user's inbox sources: which places collect unprocessed input, which of
// them are enabled and in which order the home page shows them. Kept in
// ~/.config/halvorn/inbox-sources.json, replaced atomically after every
// change. Which Reminders lists halvornd mirrors is halvornd's own setting
// (integrations.reminders.enabled_lists, which the Integrations tab edits
// too): turning a Reminders source on or off adds or removes that one list
// through halvornd, and a list turned off loses its mirror file; a
// discovery takes the lists' flags from halvornd, and so does every change
// of that setting made elsewhere (reminderListsDidChange). While halvornd's
// Mail integration is off (as the last discovery found), the e-mail sources
// are kept with their flags and places but left out of shownSources() and
// enabledSources(). The list lives on the main thread; the file and daemon
// work runs in order on a worker thread of the store's own.
class InboxSourcesStore : public QObject
{
    Q_OBJECT
public:
    static InboxSourcesStore &shared();

    // Reads the file (a store of its own; shared() is the application's).
    // Without a file the GTD inbox alone is listed and a discovery starts.
    explicit InboxSourcesStore(QObject *parent = nullptr);
    ~InboxSourcesStore() override;

    static QString configPath();       // ~/.config/halvorn/inbox-sources.json
    static QString daemonConfigPath(); // ~/.config/halvorn/config.yaml

    QList<InboxSource> sources() const { return m_sources; }
    // The sources whose service is on, in list order.
    QList<InboxSource> shownSources() const;
    // The enabled sources whose service is on, by sort order; ties keep
    // their list order.
    QList<InboxSource> enabledSources() const;
    bool isMailOff() const { return m_mailOff; }
    // Gives the sources with these ids the sort orders 0, 1, 2… in this
    // order; unknown ids are skipped, unlisted sources keep theirs.
    void reorderSources(const QStringList &ids);
    // Flips the stored flag of the source with this id; nothing for an
    // unknown id. A Reminders list is turned on or off in halvornd as well;
    // when halvornd does not take it, the flag goes back.
    void toggleSource(const InboxSource &source);
    // Asks the daemons for the sources in the background and merges the
    // result into the list (see InboxSourceDiscovery::merge).
    void discoverSources();
    void refreshDiscovery();

    // Applies a discovery's result as the background discovery does.
    void applyDiscovery(const InboxSourceDiscovery::Result &found);
    // Waits until every queued save has finished (tests, quit).
    void waitForSaves();
    // True while a discovery runs.
    bool isDiscovering() const { return m_discovering > 0; }

Q_SIGNALS:
    void sourcesChanged();
    void discoveryFinished();

private:
    void load();
    static QList<InboxSource> defaultSources();
    bool migrateImapNames();
    void setSources(const QList<InboxSource> &sources);
    bool isShown(const InboxSource &source) const;
    // Marks each Reminders source on exactly when halvornd mirrors its list.
    void followEnabledLists(const QStringList &lists);
    // The sources file.
    void save();

    QList<InboxSource> m_sources;
    QThreadPool m_writer;
    int m_discovering = 0;
    int m_listChanges = 0; // list changes whose answer has not reached the main thread
    bool m_mailOff = false;

};
