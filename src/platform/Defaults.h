#pragma once

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>
#include <atomic>
#include <memory>
#include <mutex>
#include <optional>

// The user defaults: small preferences kept as JSON in
// ~/.config/tarsel/defaults.json, so values keep their JSON types. The typed getters treat a value of another type as absent. Writes
// are atomic; a file that cannot be parsed is never overwritten (changes then
// live in memory for this run only).
class Defaults : public QObject
{
    Q_OBJECT
public:
    static Defaults &standard();
    // Reads the store again from the current $HOME (tests change HOME).
    static void resetForTesting();
    ~Defaults() override;

    QString filePath() const;
    // True when the file existed but could not be parsed when it was opened.
    bool isFileUnreadable() const;

    QVariant value(const QString &key) const;
    bool contains(const QString &key) const;
    // Every stored key.
    QStringList keys() const;
    std::optional<QString> string(const QString &key) const;
    std::optional<bool> boolean(const QString &key) const;
    std::optional<qint64> integer(const QString &key) const;   // whole numbers only
    std::optional<double> number(const QString &key) const;    // any number
    std::optional<QStringList> stringList(const QString &key) const;   // a list of strings only
    std::optional<QVariantMap> map(const QString &key) const;

    // A null QVariant removes the key. Emits changed(key) when the stored
    // value really changed.
    void setValue(const QString &key, const QVariant &value);
    void remove(const QString &key);
    // Writes pending changes; false when they could not be written.
    bool sync();

Q_SIGNALS:
    void changed(const QString &key);

private:
    Defaults();
    void open();
    // The file is written on a thread of its own, not on the main thread (a write with its flush to disk held the window for tens
    // of milliseconds on a busy disk): a change queues one write of the
    // whole store as it is when the write starts.
    void scheduleWrite();
    static void waitForWrites();
    void writeFile(quint64 generation);
    // Writes the store as it is when it has changes; false when they could
    // not be written.
    bool writeNow(quint64 generation);

    mutable std::recursive_mutex m_mutex;
    QVariantMap m_values;
    QString m_path;
    bool m_unreadable = false;
    bool m_dirty = false;         // changes not yet in the file
    quint64 m_generation = 0;     // which opening of the store
    std::atomic<bool> m_writeQueued{false};
    std::mutex m_fileLock;        // one write of the file at a time
};
