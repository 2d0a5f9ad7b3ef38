/*
 * Keeps the parsed configuration in memory in step with config.yaml and tells the daemon what
 * changed. A change re-reads the file if its bytes differ, runs the mutation on a copy, writes the
 * new text only if the file still holds the bytes last read, and then takes the result into
 * memory. m_writeMutex puts loads, reloads and writes in sequence and covers m_diskBytes and
 * m_diskExists; m_lock covers what readers see, such as m_config. Where both are needed,
 * m_writeMutex is taken first. The change callback runs after both are released.
 */
#include "halvornd/config/ConfigStore.h"

#include "halvornd/config/ConfigPaths.h"
#include "halvornd/config/ConfigSchema.h"
#include "halvornd/config/ConfigYamlPatcher.h"
#include "halvornd/config/ConfigYamlReader.h"
#include "halvornd/config/ConfigYamlWriter.h"
#include "halvornd/config/YamlSizeCheck.h"
#include "platform/RegularFile.h"
#include "platform/SafeFileWriter.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Bounds how often change() starts over when other programs keep rewriting the file.
constexpr int WriteAttempts = 5;

QString errnoText()
{
    // Reads the global errno, so it must run before another system call can overwrite it.
    return QString::fromLocal8Bit(std::strerror(errno));
}

QStringList stringsOf(const QJsonValue &value)
{
    QStringList list;
    // Items that are not strings, such as a bare number in a hand-edited list, are left out.
    for (const QJsonValue &item : value.toArray())
        if (item.isString())
            list.append(item.toString());
    return list;
}

} // namespace

// Starts from the defaults without touching the disk, so readers get usable values even before
// load() or after it fails.
ConfigStore::ConfigStore(QString path)
    : m_path(QDir::cleanPath(std::move(path)))
    , m_config(ConfigSchema::defaults())
{
}

bool ConfigStore::readDisk(bool *exists, QByteArray *bytes) const
{
    *exists = false;
    bytes->clear();
    // A FIFO or device in the configuration's place is refused, not waited on.
    const int fd = RegularFile::openForReading(QFile::encodeName(m_path));
    if (fd < 0) {
        // A missing file is no failure: the result is true with *exists false, and the callers
        // decide what that means. False is kept for a file that is there but cannot be read.
        if (errno == ENOENT)
            return true;
        qWarning().noquote() << "[config] cannot read" << m_path << ":"
                             << (errno == EINVAL ? QStringLiteral("not a regular file") : errnoText());
        return false;
    }
    // Never much more than a configuration may hold: what is past the bound
    // is not needed to refuse it.
    const bool ok = RegularFile::readFrom(fd, bytes, YamlSizeCheck::maxBytes);
    // Logged before close(), which may overwrite errno.
    if (!ok)
        qWarning().noquote() << "[config] cannot read" << m_path << ":" << errnoText();
    ::close(fd);
    *exists = ok;
    return ok;
}

ConfigStore::LoadResult ConfigStore::load()
{
    QMutexLocker writer(&m_writeMutex);
    bool exists = false;
    QByteArray bytes;
    if (!readDisk(&exists, &bytes)) {
        // There but unreadable: like an unparsable file, never replaced.
        QWriteLocker lock(&m_lock);
        m_parsable = false;
        m_lastError = QStringLiteral("the file cannot be read");
        return LoadResult::Unparsable;
    }
    if (!exists) {
        const QJsonObject defaults = ConfigSchema::defaults();
        const QByteArray text = ConfigYamlWriter::write(defaults);
        bool raced = false;
        // Makes writeLocked() create the file and not replace one, so a file that appears in the
        // meantime is kept and reported as a race.
        m_diskExists = false;
        m_diskBytes.clear();
        if (auto error = writeLocked(text, &raced); error || raced) {
            qWarning().noquote() << "[config] cannot create" << m_path << (error ? error->message : QString());
            QWriteLocker lock(&m_lock);
            // Reached when the write failed or another program created the file first. The
            // defaults serve for now; as m_diskExists is still false, the next reload takes
            // whatever file it finds.
            m_config = defaults;
            return LoadResult::Unwritable;
        }
        QWriteLocker lock(&m_lock);
        m_config = defaults;
        m_diskBytes = text;
        m_diskExists = true;
        qInfo().noquote() << "[config] created" << m_path << "with defaults";
        return LoadResult::Created;
    }
    // The difference from the defaults is dropped: loading does not call the change callback.
    ConfigChange ignored;
    m_diskExists = false; // force the read
    reloadLocked(&ignored);
    QReadLocker lock(&m_lock);
    // The flag decides here, because reloadLocked() returns false for several reasons, not just
    // for a file that does not parse.
    if (!m_parsable)
        return LoadResult::Unparsable;
    qInfo().noquote() << "[config] loaded" << m_path;
    return LoadResult::Loaded;
}

void ConfigStore::setRootOverride(const QString &absolutePath)
{
    QWriteLocker lock(&m_lock);
    // Only cleaned, not expanded, so the caller must pass an absolute path; an empty one removes
    // the override. No callback runs: activeRoots() uses the new value from its next call on.
    m_rootOverride = absolutePath.isEmpty() ? QString() : QDir::cleanPath(absolutePath);
}

QString ConfigStore::rootOverride() const
{
    QReadLocker lock(&m_lock);
    return m_rootOverride;
}

void ConfigStore::setChangeCallback(ChangeCallback callback)
{
    QWriteLocker lock(&m_lock);
    m_callback = std::move(callback);
}

bool ConfigStore::isParsable() const
{
    QReadLocker lock(&m_lock);
    return m_parsable;
}

QString ConfigStore::lastError() const
{
    QReadLocker lock(&m_lock);
    return m_lastError;
}

// The caller must hold m_writeMutex, but not m_lock. Returns true only when a new configuration
// was taken into memory, and only then fills *change.
bool ConfigStore::reloadLocked(ConfigChange *change)
{
    bool exists = false;
    QByteArray bytes;
    if (!readDisk(&exists, &bytes))
        return false;
    if (!exists) {
        // Removed behind our back: keep what we have; the next write recreates it.
        m_diskExists = false;
        m_diskBytes.clear();
        return false;
    }
    // Comparing bytes, not timestamps, spares the parse and also recognizes the store's own last
    // write, which therefore does not count as an outside change.
    if (m_diskExists && bytes == m_diskBytes)
        return false;
    // Remembered before parsing, so a broken file is parsed and reported once, not at every
    // request; m_parsable stays false until the bytes change.
    m_diskExists = true;
    m_diskBytes = bytes;
    QJsonObject parsed;
    QString error;
    if (!ConfigYamlReader::read(bytes, &parsed, &error)) {
        qWarning().noquote() << "[config]" << m_path << "cannot be parsed (" + error
                                    + "); keeping the last good configuration and not overwriting the file";
        QWriteLocker lock(&m_lock);
        m_parsable = false;
        m_lastError = error;
        return false;
    }
    QJsonObject before;
    {
        // This block must end before diff(), which takes m_lock again through rootOverride() and
        // would wait forever on a write lock held by its own thread.
        QWriteLocker lock(&m_lock);
        before = m_config;
        m_config = parsed;
        m_parsable = true;
        m_lastError.clear();
    }
    *change = diff(before, parsed, true);
    return true;
}

bool ConfigStore::refreshIfChanged()
{
    ConfigChange change;
    bool taken = false;
    {
        // Released before notify(), so that the callback may itself call modify() or
        // refreshIfChanged().
        QMutexLocker writer(&m_writeMutex);
        taken = reloadLocked(&change);
    }
    if (taken) {
        qInfo().noquote() << "[config] re-read" << m_path << "after an outside change";
        notify(change);
    }
    return taken;
}

// The caller must hold m_writeMutex. Three results are possible: an error, success, or no error
// with *raced set, which means that nothing was written and the caller has to read again. The
// remembered disk state is left for the caller to update.
std::optional<ConfigError> ConfigStore::writeLocked(const QByteArray &bytes, bool *raced)
{
    *raced = false;
    const QFileInfo info(m_path);
    const QString folder = info.absolutePath();
    // Only a folder created here is set to owner-only access; one that already exists keeps its
    // mode.
    if (!QFileInfo::exists(folder)) {
        if (!QDir().mkpath(folder))
            return ConfigError::io(QStringLiteral("Cannot create %1").arg(folder));
        ::chmod(QFile::encodeName(folder).constData(), 0700);
    }
    // A config.yaml kept elsewhere (a dotfiles repository) and linked here
    // is written through the link, which stays. The file writer keeps the
    // file's owner, group, mode, extended attributes and ACLs, and replaces
    // it only while it still holds what we last read: an edit that came in
    // since (Tarsel's enabled_lists rewrite) is read and the change applied
    // again. A new configuration is readable by its owner only.
    const QString target = writeTarget();
    const SafeFileWriter::Result r = m_diskExists ? SafeFileWriter::replace(target, m_diskBytes, bytes)
                                                  : SafeFileWriter::create(target, bytes, 0600);
    switch (r.outcome) {
    case SafeFileWriter::Outcome::Written:
    // The file already holds these bytes, which is as good as having written them.
    case SafeFileWriter::Outcome::Unchanged:
        return std::nullopt;
    // The file changed, or one appeared, since the last read; overwriting it would lose that edit.
    case SafeFileWriter::Outcome::Conflict:
    case SafeFileWriter::Outcome::Exists:
        *raced = true;
        return std::nullopt;
    case SafeFileWriter::Outcome::Failed:
        break;
    }
    return ConfigError::io(QStringLiteral("Cannot write %1: %2").arg(info.fileName(), r.error));
}

QString ConfigStore::writeTarget() const
{
    const QByteArray path = QFile::encodeName(m_path);
    struct stat link {};
    // lstat() looks at the link itself, where stat() would follow it. A plain file or a missing
    // path is its own target.
    if (::lstat(path.constData(), &link) != 0 || !S_ISLNK(link.st_mode))
        return m_path;
    char resolved[PATH_MAX];
    struct stat st {};
    // The link is followed only if it resolves, ends at a regular file and that file belongs to
    // the effective user; otherwise the path itself is the target.
    if (::realpath(path.constData(), resolved) && ::stat(resolved, &st) == 0 && S_ISREG(st.st_mode)
        && st.st_uid == ::geteuid())
        return QFile::decodeName(resolved);
    qWarning().noquote() << "[config]" << m_path
                         << "is a symbolic link, but not to a regular file of this user; the link is replaced by the file";
    return m_path;
}

// Relies on m_diskBytes being the text that m_config was read from, since the patcher gets the old
// text, the old values and the new ones. Call it only after reloadLocked(), with m_writeMutex
// held.
QByteArray ConfigStore::textFor(const QJsonObject &config) const
{
    const QByteArray canonical = ConfigYamlWriter::write(config);
    if (!m_diskExists || m_diskBytes.trimmed().isEmpty())
        return canonical;
    // The file as it is, with only the lines of the changed values rewritten;
    // used when it reads back as exactly what the canonical text would.
    QJsonObject wanted;
    QJsonObject got;
    QString error;
    // The comparison uses the canonical text as read back, not `config` itself: reading may fill
    // in or convert values, and both sides must have gone through that.
    ConfigYamlReader::read(canonical, &wanted, &error);
    const std::optional<QByteArray> edited = ConfigYamlPatcher::patch(m_diskBytes, m_config, config);
    if (edited && ConfigYamlReader::read(*edited, &got, &error) && got == wanted)
        return *edited;
    qWarning().noquote() << "[config] cannot edit" << m_path
                         << "in place; writing it in the canonical layout (its comments are not kept)";
    return canonical;
}

std::optional<ConfigError> ConfigStore::modify(const Mutation &mutation)
{
    return change(mutation, false);
}

// Each attempt re-reads the file, applies the mutation to a fresh copy and tries to write. The
// mutation runs with m_writeMutex held and possibly more than once, so it must edit only the
// object it is given, reset what it captures, and not call modify() or refreshIfChanged().
std::optional<ConfigError> ConfigStore::change(const Mutation &mutation, bool rewrite)
{
    QList<ConfigChange> changes;
    std::optional<ConfigError> result;
    {
        QMutexLocker writer(&m_writeMutex);
        bool done = false;
        for (int attempt = 0; attempt < WriteAttempts && !done && !result; ++attempt) {
            ConfigChange outside;
            // An outside edit found here is reported even if the mutation then fails, because it
            // is already in memory.
            if (reloadLocked(&outside))
                changes.append(outside);
            if (!m_parsable) {
                result = ConfigError::io(QStringLiteral("config.yaml cannot be parsed; not overwriting"));
                break;
            }
            QJsonObject config = m_config;
            // A thrown ConfigError counts like a returned one, so mutations can use helpers that
            // throw.
            try {
                result = mutation(config);
            } catch (const ConfigError &error) {
                result = error;
            }
            if (result)
                break;
            // A file that was deleted is written again even when nothing changed, and save()
            // passes `rewrite` to get past this test.
            if (!rewrite && config == m_config && m_diskExists) {
                done = true; // nothing changed: the file keeps its form (and comments)
                break;
            }
            const QByteArray bytes = textFor(config);
            // A forced save often ends here: the text built is what the file already holds.
            if (m_diskExists && bytes == m_diskBytes) {
                done = true;
                break;
            }
            bool raced = false;
            result = writeLocked(bytes, &raced);
            // Goes back to the loop condition: an error ends the loop there, while a race leads to
            // the next attempt, if any is left.
            if (result || raced)
                continue;
            // Memory takes what the written text reads back as, so it matches what a restart would
            // load. The mutated object is used only if that reading fails.
            QJsonObject taken;
            QString error;
            if (!ConfigYamlReader::read(bytes, &taken, &error))
                taken = config;
            QJsonObject before;
            {
                QWriteLocker lock(&m_lock);
                before = m_config;
                m_config = taken;
                // Must match the bytes just written, or the next reload would take this write for
                // an outside edit and report it a second time.
                m_diskBytes = bytes;
                m_diskExists = true;
            }
            changes.append(diff(before, taken, false));
            done = true;
        }
        // Every attempt ended in a race, so nothing of this change is on disk or in memory.
        if (!done && !result)
            result = ConfigError::conflict(QStringLiteral("config.yaml kept changing during the write"));
    }
    // Runs after m_writeMutex is released and in the order the changes happened: outside edits
    // first, then the store's own. The callback finishes before modify() returns.
    for (const ConfigChange &change : changes)
        notify(change);
    return result;
}

std::optional<ConfigError> ConfigStore::save()
{
    // An empty mutation with `rewrite` set: the text is built and compared even though no value
    // differs.
    return change([](QJsonObject &) { return std::optional<ConfigError>(); }, true);
}

// Takes m_lock through rootOverride(), so it must not be called with that lock held.
ConfigChange ConfigStore::diff(const QJsonObject &before, const QJsonObject &after, bool external) const
{
    const QString override = rootOverride();
    ConfigChange change;
    change.external = external;
    // Comparing the resulting roots covers every way to move them: another active profile, a new
    // gtd_root, or edited or newly activated workspaces.
    change.roots = activeRoots(after, override);
    change.rootsChanged = change.roots != activeRoots(before, override);
    change.areasChanged = before.value(QStringLiteral("areas")) != after.value(QStringLiteral("areas"));
    const auto lists = [](const QJsonObject &config) {
        return config.value(QStringLiteral("integrations")).toObject().value(QStringLiteral("reminders")).toObject().value(
            QStringLiteral("enabled_lists"));
    };
    change.enabledListsChanged = lists(before) != lists(after);
    // The flag covers "review" too, so a new stale_days is reported as an org change.
    change.orgChanged = before.value(QStringLiteral("org")) != after.value(QStringLiteral("org"))
        || before.value(QStringLiteral("review")) != after.value(QStringLiteral("review"));
    change.changed = before != after;
    return change;
}

void ConfigStore::notify(const ConfigChange &change)
{
    if (!change.changed)
        return;
    ChangeCallback callback;
    {
        // The callback is copied under the lock and called without it, so it can read the store or
        // even set another callback.
        QReadLocker lock(&m_lock);
        callback = m_callback;
    }
    if (callback)
        callback(change);
}

// --- reads -----------------------------------------------------------------

QJsonObject ConfigStore::config() const
{
    // The caller gets a snapshot; later changes do not show in it.
    QReadLocker lock(&m_lock);
    return m_config;
}

QJsonValue ConfigStore::value(const QString &section) const
{
    QReadLocker lock(&m_lock);
    return m_config.value(section);
}

QList<ConfigArea> ConfigStore::areas() const
{
    QList<ConfigArea> list;
    // A missing section reads as an empty list, and entries that are not objects are skipped.
    for (const QJsonValue &record : value(QStringLiteral("areas")).toArray())
        if (record.isObject())
            list.append(ConfigArea::fromRecord(record.toObject()));
    return list;
}

QJsonArray ConfigStore::contexts() const
{
    return value(QStringLiteral("contexts")).toArray();
}

QJsonArray ConfigStore::delegates() const
{
    return value(QStringLiteral("delegates")).toArray();
}

QStringList ConfigStore::enabledReminderLists() const
{
    return stringsOf(value(QStringLiteral("integrations")).toObject().value(QStringLiteral("reminders")).toObject().value(
        QStringLiteral("enabled_lists")));
}

// The active profile's root comes first, then paths/gtd_root, then the built-in default. The text
// is returned as configured, with any "~" still in it.
QString ConfigStore::effectiveGtdRoot(const QJsonObject &config)
{
    const QString active = config.value(QStringLiteral("active_profile")).toString();
    if (!active.isEmpty()) {
        for (const QJsonValue &value : config.value(QStringLiteral("profiles")).toArray()) {
            const QJsonObject profile = value.toObject();
            if (profile.value(QStringLiteral("id")).toString() == active) {
                const QString root = profile.value(QStringLiteral("gtd_root")).toString();
                // The first profile with the active id decides. If its root is empty, the search
                // stops and paths/gtd_root is used.
                if (!root.isEmpty())
                    return root;
                break;
            }
        }
    }
    const QString root = config.value(QStringLiteral("paths")).toObject().value(QStringLiteral("gtd_root")).toString();
    return root.isEmpty() ? QStringLiteral("~/Documents/GTD") : root;
}

QString ConfigStore::effectiveGtdRoot() const
{
    return effectiveGtdRoot(config());
}

QList<ConfigWorkspaceRoot> ConfigStore::activeRoots(const QJsonObject &config, const QString &rootOverride)
{
    const QString configured = effectiveGtdRoot(config);
    QList<ConfigWorkspaceRoot> all;
    // The built-in workspace is always first. An override replaces only its path; the configured
    // text is kept beside it.
    all.append({QStringLiteral("default"), QStringLiteral("Personal"), configured,
                rootOverride.isEmpty() ? ConfigPaths::expand(configured) : rootOverride});
    for (const QJsonValue &value : config.value(QStringLiteral("workspaces")).toArray()) {
        const QJsonObject workspace = value.toObject();
        const QString id = workspace.value(QStringLiteral("id")).toString();
        const QString root = workspace.value(QStringLiteral("gtd_root")).toString();
        // The first record with an id wins, and since "default" is already in the list, no
        // configured workspace can take that id.
        if (id.isEmpty() || root.isEmpty()
            || std::any_of(all.begin(), all.end(), [&](const ConfigWorkspaceRoot &w) { return w.id == id; }))
            continue;
        all.append({id, workspace.value(QStringLiteral("name")).toString(), root, ConfigPaths::expand(root)});
    }
    const QStringList active = stringsOf(config.value(QStringLiteral("active_workspaces")));
    QList<ConfigWorkspaceRoot> roots;
    // The order follows `all`, not active_workspaces: a stored list of "work", "default" still
    // gives "default" first.
    for (const ConfigWorkspaceRoot &workspace : all)
        if (active.contains(workspace.id))
            roots.append(workspace);
    // Keeps the result from being empty when no active id is known; writeRoot() relies on this
    // when it calls first().
    if (roots.isEmpty())
        roots.append(all.first());
    return roots;
}

QList<ConfigWorkspaceRoot> ConfigStore::activeRoots() const
{
    // One lock for both members, so the roots do not mix an old configuration with a new override.
    QReadLocker lock(&m_lock);
    return activeRoots(m_config, m_rootOverride);
}

QString ConfigStore::writeRoot() const
{
    // This is the built-in workspace whenever it is active, otherwise the first active one in the
    // order of the "workspaces" list.
    return activeRoots().first().path;
}

QStringList ConfigStore::todoKeywords() const
{
    return stringsOf(value(QStringLiteral("org")).toObject().value(QStringLiteral("todo_keywords")));
}

QStringList ConfigStore::doneKeywords() const
{
    return stringsOf(value(QStringLiteral("org")).toObject().value(QStringLiteral("done_keywords")));
}

QStringList ConfigStore::contextTags() const
{
    QStringList tags;
    for (const QJsonValue &context : contexts()) {
        const QString tag = context.toObject().value(QStringLiteral("tag")).toString();
        // Contexts without a tag are skipped, so this list can be shorter than contexts().
        if (!tag.isEmpty())
            tags.append(tag);
    }
    return tags;
}

int ConfigStore::staleDays() const
{
    // Falls back to 14 if the value is missing or not an integer.
    return int(value(QStringLiteral("review")).toObject().value(QStringLiteral("stale_days")).toInteger(14));
}

bool ConfigStore::orgFlag(const QString &key) const
{
    // A missing or unknown key gives false, whatever default the schema holds for it.
    return value(QStringLiteral("org")).toObject().value(key).toBool();
}

QString ConfigStore::propertyIndent() const
{
    return value(QStringLiteral("org")).toObject().value(QStringLiteral("property_indent")).toString();
}

bool ConfigStore::integrationEnabled(const QString &name) const
{
    // Unlike orgFlag(), a missing key counts as true, so an integration the configuration does not
    // mention is reported as enabled.
    return value(QStringLiteral("integrations")).toObject().value(name).toObject().value(QStringLiteral("enabled")).toBool(true);
}
