/*
 * Keeps a copy of the store's enabled sources for the home page and carries a new order back. A
 * change in the store refreshes the copy, and a notification goes out only if the copy differs.
 * The provider reads that copy instead of the store, so connect fills it before installing the
 * provider.
 */
#include "shell/InboxSourcesLink.h"

#include "base/AppNotifications.h"
#include "data/inboxsources/InboxSourcesStore.h"
#include "home/HomeInboxSources.h"
#include "platform/NotificationCenter.h"

#include <QMetaObject>
#include <QPointer>
#include <mutex>

namespace {

struct LinkState
{
    // Guards the list alone; the connection handle is used without it, by connect and disconnect.
    std::mutex mutex;
    QList<HomeInboxSource> enabled;
    QMetaObject::Connection changed;
};

LinkState &linkState()
{
    static LinkState state;
    return state;
}

HomeInboxSource::Type homeType(InboxSource::SourceType type)
{
    switch (type) {
    case InboxSource::SourceType::gtdInbox: return HomeInboxSource::Type::GtdInbox;
    case InboxSource::SourceType::reminders: return HomeInboxSource::Type::Reminders;
    case InboxSource::SourceType::email: return HomeInboxSource::Type::Email;
    case InboxSource::SourceType::slack: return HomeInboxSource::Type::Slack;
    case InboxSource::SourceType::teams: return HomeInboxSource::Type::Teams;
    }
    // Reached only by a value outside the enumeration, since the switch names no default.
    return HomeInboxSource::Type::GtdInbox;
}

QList<HomeInboxSource> homeSources(const InboxSourcesStore &store)
{
    QList<HomeInboxSource> enabled;
    for (const InboxSource &source : store.enabledSources())
        enabled.append(InboxSourcesLink::toHome(source));
    return enabled;
}

// Whether the sources the home page reads changed.
bool copyEnabled(const InboxSourcesStore &store)
{
    // Built before the lock is taken, so a reader on another thread waits only for the comparison
    // and the move.
    QList<HomeInboxSource> enabled = homeSources(store);
    LinkState &state = linkState();
    std::lock_guard lock(state.mutex);
    if (enabled == state.enabled)
        return false;
    state.enabled = std::move(enabled);
    return true;
}

} // namespace

HomeInboxSource InboxSourcesLink::toHome(const InboxSource &source)
{
    HomeInboxSource home;
    home.id = source.id;
    home.type = homeType(source.type);
    home.name = source.name;
    home.icon = source.icon;
    home.listName = source.listName;
    home.imapServer = source.imapServer;
    home.imapPort = source.imapPort;
    home.imapUsername = source.imapUsername;
    home.imapMailbox = source.imapMailbox;
    home.imapUseSSL = source.imapUseSSL;
    home.imapKeychainServer = source.imapKeychainServer;
    return home;
}

void InboxSourcesLink::connect(InboxSourcesStore &store)
{
    // What the home page showed until now (the GTD inbox alone, without a
    // link): when the store holds the same, nothing is reloaded.
    const QList<HomeInboxSource> before = HomeInboxSources::enabledSources();
    // Drops an earlier link first, so connecting twice does not leave two handlers. It also resets
    // the provider, which is why the previous list is read above it.
    disconnect();
    LinkState &state = linkState();
    {
        // The lock must end with this block: the provider takes the same mutex, which is not
        // recursive, when the sources are read at the end.
        std::lock_guard lock(state.mutex);
        state.enabled = homeSources(store);
    }
    // With the store as context, the handler runs on the store's thread and the connection ends
    // with the store.
    state.changed = QObject::connect(&store, &InboxSourcesStore::sourcesChanged, &store, [&store] {
        if (copyEnabled(store))
            NotificationCenter::instance().post(AppNotifications::inboxSourcesDidChange);
    });
    QPointer<InboxSourcesStore> target(&store);
    HomeInboxSources::setProvider({[] {
                                       LinkState &s = linkState();
                                       std::lock_guard lock(s.mutex);
                                       // The returned copy is made before the lock is released.
                                       return s.enabled;
                                   },
                                   [target](const QStringList &ids) {
                                       if (InboxSourcesStore *s = target.data()) {
                                           // Runs at once when called on the store's thread,
                                           // otherwise waits in that thread's event loop; hence
                                           // the second look at the pointer.
                                           QMetaObject::invokeMethod(s, [target, ids] {
                                               if (target)
                                                   target->reorderSources(ids);
                                           });
                                       }
                                   }});
    if (HomeInboxSources::enabledSources() != before)
        NotificationCenter::instance().post(AppNotifications::inboxSourcesDidChange);
}

void InboxSourcesLink::disconnect()
{
    LinkState &state = linkState();
    // Does nothing on a connection that was never made, so the first connect can pass through
    // here.
    QObject::disconnect(state.changed);
    HomeInboxSources::resetProvider();
}
