/*
 * Holds the list of inbox sources, keeps it in a JSON file and follows what halvornd and the
 * system offer. Changes are made to m_sources on the main thread, announced with sourcesChanged
 * and then saved: save() encodes the list at once and hands the bytes to a one-thread pool, which
 * also carries the list changes to halvornd. Discovery runs in the background and its result is
 * merged on the main thread. m_listChanges counts the list changes still waiting for their answer,
 * during which outside list notifications are ignored.
 */
#include "data/inboxsources/InboxSourcesStore.h"

#include "platform/RegularFile.h"

#include "data/HalvornClient.h"
#include "data/inboxsources/InboxSourceFactories.h"
#include "data/inboxsources/ReminderListSetting.h"
#include "data/inboxsources/ReminderMirrorFiles.h"
#include "data/sections/GTDRootLocator.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/RequestPools.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>

namespace {

void sourcesConsole(const QString &line)
{
    qInfo().noquote() << line;
}

// The save on the writer thread: the sources file only. The Reminders lists
// to mirror are halvornd's setting (integrations.reminders.enabled_lists),
// changed only through halvornd and only when the user turns a list on or off.
void writeSources(const QByteArray &bytes)
{
    const QString path = InboxSourcesStore::configPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    // The order matters: a short write never reaches commit(), and without a commit QSaveFile
    // leaves the previous file in place. A failure is only logged; the list in memory stays as it
    // is.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        sourcesConsole(QStringLiteral("Failed to save inbox sources: ") + file.errorString());
}

// Adds `list` to halvornd's enabled lists or takes it out, keeping every
// other list as halvornd has it. A list turned off loses its mirror file.
// False when halvornd did not take the change.
bool setListEnabled(const QString &list, bool enabled)
{
    const ReminderListSetting::Change change = ReminderListSetting::setEnabled(list, enabled);
    if (!change.ok) {
        sourcesConsole(QStringLiteral("⚠️ Reminders list \"%1\" not changed: halvornd did not take the change").arg(list));
        return false;
    }
    const QStringList &lists = change.lists;
    sourcesConsole(QStringLiteral("Reminders lists mirrored by halvornd: %1").arg(lists.size()));
    if (enabled)
        return true;
    // The mirror folder is halvornd's: without its answer the folder is not
    // known, and nothing is deleted on a guess.
    const auto root = GTDRootLocator::configured();
    if (!root) {
        // Still a success: halvornd took the change, and false would make toggleSource switch the
        // source back on.
        sourcesConsole(QStringLiteral("⚠️ Reminders file not cleaned up: halvornd did not name the GTD root"));
        return true;
    }
    for (const QString &line : ReminderMirrorFiles::removeMirror(*root + QStringLiteral("/Reminders"), list).messages)
        sourcesConsole(line);
    return true;
}

} // namespace

InboxSourcesStore &InboxSourcesStore::shared()
{
    // Created on first use and never deleted, so it is not torn down in some unknown order with
    // other statics at exit.
    static InboxSourcesStore *store = new InboxSourcesStore;
    return *store;
}

InboxSourcesStore::InboxSourcesStore(QObject *parent)
    : QObject(parent)
{
    // One thread makes the jobs run one after another in the order queued. With more, an older
    // save could finish last and overwrite a newer one.
    m_writer.setMaxThreadCount(1);
    RequestPools::add(&m_writer);
    QDir().mkpath(QFileInfo(configPath()).absolutePath());
    load();
    // Posted on the main thread. The store's own changes are in its flags
    // already, and one under way is answered after this.
    NotificationCenter::instance().observe(reminderListsDidChange, this, [this](const Notification &note) {
        if (m_listChanges == 0)
            followEnabledLists(note.userInfo.value(QStringLiteral("lists")).toStringList());
    });
    NotificationCenter::instance().observe(integrationsDidChange, this, [this](const Notification &) {
        discoverSources();
    });
}

// Takes over halvornd's lists into the flags and sends nothing back. Names must match exactly. The
// signal and the save happen only when a flag really changed.
void InboxSourcesStore::followEnabledLists(const QStringList &lists)
{
    bool changed = false;
    for (InboxSource &source : m_sources) {
        if (source.type != InboxSource::SourceType::reminders || !source.listName)
            continue;
        const bool enabled = lists.contains(*source.listName);
        changed = changed || source.enabled != enabled;
        source.enabled = enabled;
    }
    if (!changed)
        return;
    Q_EMIT sourcesChanged();
    save();
}

InboxSourcesStore::~InboxSourcesStore()
{
    RequestPools::remove(&m_writer);
    // Lets queued writes finish before the members go away.
    m_writer.waitForDone();
}

QString InboxSourcesStore::configPath()
{
    return QDir::homePath() + QStringLiteral("/.config/halvorn/inbox-sources.json");
}

QString InboxSourcesStore::daemonConfigPath()
{
    return QDir::homePath() + QStringLiteral("/.config/halvorn/config.yaml");
}

QList<InboxSource> InboxSourcesStore::defaultSources()
{
    return {InboxSourceFactories::gtdInbox()};
}

void InboxSourcesStore::load()
{
    QFile file(configPath());
    if (!file.exists()) {
        // The defaults are not saved here; the file first appears when the discovery started below
        // has been merged.
        setSources(defaultSources());
        discoverSources();
        return;
    }
    QString error;
    std::optional<QList<InboxSource>> decoded;
    if (RegularFile::open(file, &error))
        decoded = InboxSource::decodeList(file.readAll(), &error);
    // An unreadable or invalid file gives the defaults in memory and is not rewritten at this
    // point, nor is a discovery started. A later save replaces it.
    if (!decoded) {
        sourcesConsole(QStringLiteral("Failed to load inbox sources: ") + error);
        setSources(defaultSources());
        return;
    }
    m_sources = *decoded;
    if (migrateImapNames())
        save();
    Q_EMIT sourcesChanged();
}

// Renames e-mail sources still called "INBOX" the way the factory names them: user "ann@org" gives
// "org", user "ann" on "imap.host" gives "host". With neither a username holding an at sign nor a
// server the name stays. Returns whether load() has to save.
bool InboxSourcesStore::migrateImapNames()
{
    bool changed = false;
    for (InboxSource &s : m_sources) {
        if (s.type != InboxSource::SourceType::email || s.name != QLatin1String("INBOX"))
            continue;
        if (s.imapUsername && s.imapUsername->contains(QLatin1Char('@'))) {
            const QStringList pieces = s.imapUsername->split(QLatin1Char('@'), Qt::SkipEmptyParts);
            s.name = pieces.isEmpty() ? QStringLiteral("INBOX") : pieces.last();
            changed = true;
        } else if (s.imapServer) {
            s.name = InboxSourceFactories::serverShortName(*s.imapServer);
            changed = true;
        }
    }
    return changed;
}

void InboxSourcesStore::setSources(const QList<InboxSource> &sources)
{
    m_sources = sources;
    Q_EMIT sourcesChanged();
}

// Hiding is separate from the enabled flag: with Mail off the e-mail sources stay in m_sources and
// in the file, and return with their flags when Mail is on again.
bool InboxSourcesStore::isShown(const InboxSource &source) const
{
    return !(m_mailOff && source.type == InboxSource::SourceType::email);
}

QList<InboxSource> InboxSourcesStore::shownSources() const
{
    QList<InboxSource> shown;
    for (const InboxSource &s : m_sources)
        if (isShown(s))
            shown << s;
    return shown;
}

QList<InboxSource> InboxSourcesStore::enabledSources() const
{
    QList<InboxSource> enabled;
    for (const InboxSource &s : m_sources)
        if (s.enabled && isShown(s))
            enabled << s;
    // Sort orders can be equal, for instance after a partial reorder; a stable sort then keeps the
    // order of the list.
    std::stable_sort(enabled.begin(), enabled.end(),
                     [](const InboxSource &a, const InboxSource &b) { return a.sortOrder < b.sortOrder; });
    return enabled;
}

// Sets sort orders from the positions in ids without moving entries in the list. Unknown ids are
// skipped but use up their number: with "x" unknown, a, x, b gives a 0 and b 2. Sources not named
// keep their old order.
void InboxSourcesStore::reorderSources(const QStringList &ids)
{
    QList<InboxSource> copy = m_sources;
    for (qsizetype i = 0; i < ids.size(); ++i) {
        const auto it = std::find_if(copy.begin(), copy.end(), [&](const InboxSource &s) { return s.id == ids.at(i); });
        if (it != copy.end())
            it->sortOrder = i;
    }
    setSources(copy);
    save();
}

// Only the id of the argument is used; the flag flipped is the store's own, so an outdated copy
// does no harm.
void InboxSourcesStore::toggleSource(const InboxSource &source)
{
    const auto it =
        std::find_if(m_sources.begin(), m_sources.end(), [&](const InboxSource &s) { return s.id == source.id; });
    if (it == m_sources.end())
        return;
    it->enabled = !it->enabled;
    Q_EMIT sourcesChanged();
    save();
    if (it->type != InboxSource::SourceType::reminders || !it->listName)
        return;
    // halvornd's list follows; when it refuses, the switch goes back.
    const QString id = it->id;
    // Copied, since the entry may have been moved, replaced or dropped by a discovery before the
    // job answers.
    const QString list = *it->listName;
    const bool enabled = it->enabled;
    // Raised before the job starts and lowered on the main thread with its answer, so a list
    // notification arriving in between does not undo the switch.
    ++m_listChanges;
    m_writer.start([this, self = QPointer(this), id, list, enabled] {
        const bool taken = setListEnabled(list, enabled);
        runOnMain(self, [this, id, enabled, taken] {
            --m_listChanges;
            if (taken)
                return;
            // Searched again by id, as the list may be a different one by now.
            const auto at = std::find_if(m_sources.begin(), m_sources.end(), [&](const InboxSource &s) { return s.id == id; });
            // The switch goes back only if it still shows the refused state. Turned on and quickly
            // off again, a refusal of the first change finds the flag already off and leaves it.
            if (at == m_sources.end() || at->enabled != enabled)
                return;
            at->enabled = !enabled;
            Q_EMIT sourcesChanged();
            save();
        });
    });
}

void InboxSourcesStore::discoverSources()
{
    // A count rather than a flag, because runs can overlap when an integration changes during a
    // discovery.
    ++m_discovering;
    runInBackground([this, self = QPointer(this)] {
        const InboxSourceDiscovery::Result found = InboxSourceDiscovery::discover();
        runOnMain(self, [this, found] {
            // Lowered before the signals go out, so their receivers see this run as ended.
            --m_discovering;
            applyDiscovery(found);
            Q_EMIT discoveryFinished();
        });
    });
}

void InboxSourcesStore::refreshDiscovery()
{
    discoverSources();
}

void InboxSourcesStore::applyDiscovery(const InboxSourceDiscovery::Result &found)
{
    if (!found.complete())
        sourcesConsole(QStringLiteral("Inbox sources: discovery incomplete; sources that could not be asked for are kept"));
    // When halvornd did not say, the last known state stays. It is set before setSources so that
    // receivers of sourcesChanged already get the right shown sources.
    if (found.mailEnabled)
        m_mailOff = !*found.mailEnabled;
    // Merges with the list as it is now, not as it was when the discovery began, so a reorder made
    // in the meantime is kept.
    setSources(InboxSourceDiscovery::merge(m_sources, found));
    save();
}

void InboxSourcesStore::save()
{
    // Encoded here, on the caller's thread: the writer gets its own bytes and never touches
    // m_sources.
    const QByteArray bytes = InboxSource::encodeList(m_sources);
    m_writer.start([bytes] { writeSources(bytes); });
}

// Call it on the main thread: the answers that lower m_listChanges are delivered there, and the
// loop ends only once they have been processed.
void InboxSourcesStore::waitForSaves()
{
    m_writer.waitForDone();
    // A list change answers on the main thread and may save once more.
    while (m_listChanges > 0) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // An answer just processed may have queued a save to put a flag back.
        m_writer.waitForDone();
    }
    m_writer.waitForDone();
}

#include "moc_InboxSourcesStore.cpp"
