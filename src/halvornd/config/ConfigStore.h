#pragma once

#include "halvornd/config/ConfigArea.h"
#include "halvornd/config/ConfigChange.h"
#include "halvornd/config/ConfigError.h"
#include "halvornd/config/ConfigWorkspaceRoot.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QMutex>
#include <QReadWriteLock>
#include <QString>

#include <functional>
#include <optional>

// halvornd's configuration file, config.yaml: loaded at start (created with
// defaults when missing), re-read when it changed on disk (Tarsel rewrites
// its enabled_lists block as text), and written atomically and at once on
// every change. A change rewrites only the lines of the values it changes
// (comments, order, spacing and unknown keys stay as the user wrote them); a
// new file is written in the canonical layout.
//
// A file that cannot be parsed is reported and never overwritten: the last
// good configuration (the defaults at start) stays in effect and every write
// fails with io_error until the file parses again.
//
// Thread-safe: reads take a shared lock and return copies; changes and
// re-reads are serialised.
class ConfigStore
{
public:
    enum class LoadResult { Loaded, Created, Unparsable, Unwritable };

    using Mutation = std::function<std::optional<ConfigError>(QJsonObject &config)>;
    using ChangeCallback = std::function<void(const ConfigChange &)>;

    explicit ConfigStore(QString path);

    // First load. A missing file is created with the defaults (its folder
    // with mode 0700). Unparsable: defaults in memory, file untouched.
    LoadResult load();

    QString path() const { return m_path; }

    // `--root`: replaces the default workspace's root (absolute path).
    void setRootOverride(const QString &absolutePath);

    // Called after every change of the configuration in memory (our writes
    // and re-reads of outside edits), on the thread that made it, outside
    // the store's locks. Our writes call it before they return, so a command
    // that switches roots can have the daemon rescan before it answers.
    void setChangeCallback(ChangeCallback callback);

    // Re-reads the file when its content changed (the file is small; its
    // bytes are compared, which no coarse time stamp or reused inode can
    // fool). True when a new configuration was taken in.
    bool refreshIfChanged();

    // False while the file on disk cannot be parsed; lastError() says why.
    bool isParsable() const;
    QString lastError() const;

    // --- reads (copies; they do not look at the file: the daemon calls
    // refreshIfChanged() from its watcher and sweep, every config command
    // calls it first) ------------------------------------------------------
    QJsonObject config() const;
    QJsonValue value(const QString &section) const;
    QList<ConfigArea> areas() const;
    QJsonArray contexts() const;
    QJsonArray delegates() const;
    QStringList enabledReminderLists() const;
    QStringList todoKeywords() const;   // org.todo_keywords
    QStringList doneKeywords() const;   // org.done_keywords
    QStringList contextTags() const;    // the tags of "contexts"
    int staleDays() const;              // review.stale_days
    // org.respect_editor_locks, org.assign_ids_on_scan, org.inbox_plain_headings
    bool orgFlag(const QString &key) const;
    QString propertyIndent() const;     // org.property_indent: auto, none, heading
    // integrations.<name>.enabled for "calendar", "reminders", "mail"
    bool integrationEnabled(const QString &name) const;

    // The active roots in list order, the default workspace first when it is
    // active; never empty. The first one is the write root.
    QList<ConfigWorkspaceRoot> activeRoots() const;
    QString writeRoot() const;
    // The default workspace's root as configured (the active profile's
    // gtd_root, else paths.gtd_root), possibly beginning with "~".
    QString effectiveGtdRoot() const;

    // The same answers for a given configuration object.
    static QString effectiveGtdRoot(const QJsonObject &config);
    static QList<ConfigWorkspaceRoot> activeRoots(const QJsonObject &config, const QString &rootOverride);
    QString rootOverride() const;

    // --- changes ----------------------------------------------------------
    // Re-reads the file if it changed, applies `mutation` to a copy, writes
    // the result (temp file, fsync, rename; mode 0600) and takes it in. When
    // the file changes on disk while we write, the mutation is applied again
    // to the new content. The mutation's error is returned and nothing is
    // written; so is io_error when the file cannot be parsed or written.
    // A mutation that changes nothing writes nothing. The mutation may also
    // throw ConfigError.
    std::optional<ConfigError> modify(const Mutation &mutation);

    // Writes the configuration in memory to the file (nothing when the file
    // already holds it; a missing file is created in the canonical layout).
    std::optional<ConfigError> save();

private:
    // What the file holds now: false when it cannot be read; `exists` false
    // when there is no file.
    bool readDisk(bool *exists, QByteArray *bytes) const;
    std::optional<ConfigError> change(const Mutation &mutation, bool rewrite);
    // Called with m_writeMutex held.
    bool reloadLocked(ConfigChange *change);
    std::optional<ConfigError> writeLocked(const QByteArray &bytes, bool *raced);
    // The file a write replaces: the path, or the regular file of this user
    // a symbolic link at the path leads to.
    QString writeTarget() const;
    // The new file text for `config`: the file on disk edited in place.
    QByteArray textFor(const QJsonObject &config) const;
    ConfigChange diff(const QJsonObject &before, const QJsonObject &after, bool external) const;
    void notify(const ConfigChange &change);

    const QString m_path;
    QMutex m_writeMutex;
    mutable QReadWriteLock m_lock;
    QJsonObject m_config;
    QByteArray m_diskBytes;   // what we last read or wrote
    bool m_diskExists = false;
    bool m_parsable = true;
    QString m_lastError;
    QString m_rootOverride;
    ChangeCallback m_callback;
};
