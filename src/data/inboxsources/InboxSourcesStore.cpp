#include "data/inboxsources/InboxSourcesStore.h"

#include "data/inboxsources/EnabledListsRewrite.h"
#include "data/inboxsources/InboxSourceFactories.h"
#include "data/inboxsources/ReminderMirrorFiles.h"
#include "data/sections/GTDRootLocator.h"
#include "platform/Dispatch.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <algorithm>

namespace {

void sourcesConsole(const QString &line)
{
    qInfo().noquote() << line;
}

QStringList enabledReminderLists(const QList<InboxSource> &sources)
{
    QStringList names;
    for (const InboxSource &s : sources)
        if (s.type == InboxSource::SourceType::reminders && s.enabled && s.listName)
            names << *s.listName;
    return names;
}

// The save steps on the writer thread.
void writeEverything(const QByteArray &bytes, const QStringList &lists, bool cleanup)
{
    const QString path = InboxSourcesStore::configPath();
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        sourcesConsole(QStringLiteral("Failed to save inbox sources: ") + file.errorString());
        return;
    }
    QString message;
    EnabledListsRewrite::apply(InboxSourcesStore::daemonConfigPath(), lists, &message);
    sourcesConsole(message);
    if (!cleanup)
        return;
    // The mirror folder is halvornd's: without its answer the folder is not
    // known, and nothing is deleted on a guess.
    const auto root = GTDRootLocator::configured();
    if (!root) {
        sourcesConsole(QStringLiteral("⚠️ Reminders files not cleaned up: halvornd did not name the GTD root"));
        return;
    }
    for (const QString &line : ReminderMirrorFiles::removeOrphans(*root + QStringLiteral("/Reminders"), lists).messages)
        sourcesConsole(line);
}

} // namespace

InboxSourcesStore &InboxSourcesStore::shared()
{
    static InboxSourcesStore *store = new InboxSourcesStore;
    return *store;
}

InboxSourcesStore::InboxSourcesStore(QObject *parent)
    : QObject(parent)
{
    m_writer.setMaxThreadCount(1);
    QDir().mkpath(QFileInfo(configPath()).absolutePath());
    load();
}

InboxSourcesStore::~InboxSourcesStore()
{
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
        setSources(defaultSources());
        discoverSources();
        return;
    }
    QString error;
    std::optional<QList<InboxSource>> decoded;
    if (file.open(QIODevice::ReadOnly))
        decoded = InboxSource::decodeList(file.readAll(), &error);
    else
        error = file.errorString();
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

QList<InboxSource> InboxSourcesStore::enabledSources() const
{
    QList<InboxSource> enabled;
    for (const InboxSource &s : m_sources)
        if (s.enabled)
            enabled << s;
    std::stable_sort(enabled.begin(), enabled.end(),
                     [](const InboxSource &a, const InboxSource &b) { return a.sortOrder < b.sortOrder; });
    return enabled;
}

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

void InboxSourcesStore::toggleSource(const InboxSource &source)
{
    const auto it =
        std::find_if(m_sources.begin(), m_sources.end(), [&](const InboxSource &s) { return s.id == source.id; });
    if (it == m_sources.end())
        return;
    it->enabled = !it->enabled;
    Q_EMIT sourcesChanged();
    save();
}

void InboxSourcesStore::discoverSources()
{
    ++m_discovering;
    runInBackground([this, self = QPointer(this)] {
        const InboxSourceDiscovery::Result found = InboxSourceDiscovery::discover();
        runOnMain(self, [this, found] {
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
    setSources(InboxSourceDiscovery::merge(m_sources, found));
    save(found.complete());
}

void InboxSourcesStore::save(bool cleanup)
{
    const QByteArray bytes = InboxSource::encodeList(m_sources);
    const QStringList lists = enabledReminderLists(m_sources);
    m_writer.start([bytes, lists, cleanup] { writeEverything(bytes, lists, cleanup); });
}

void InboxSourcesStore::waitForSaves()
{
    m_writer.waitForDone();
}

#include "moc_InboxSourcesStore.cpp"
