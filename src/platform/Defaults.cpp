#include "platform/Defaults.h"

#include "platform/RegularFile.h"
#include "platform/SafeFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QThreadPool>
#include <QtDebug>
#include <limits>

namespace {
// The flat JSON object of the file as a map; false when it is not one. An
// empty file holds no values.
bool parseJson(const QByteArray &bytes, QVariantMap *map)
{
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        map->insert(it.key(), it.value().toVariant());
    return true;
}

QByteArray toJson(const QVariantMap &map)
{
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}

bool isIntegerType(int id)
{
    return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt
        || id == QMetaType::ULongLong || id == QMetaType::Long || id == QMetaType::ULong
        || id == QMetaType::Short || id == QMetaType::UShort;
}

// One thread, so writes keep their order.
QThreadPool &writerPool()
{
    static QThreadPool *pool = [] {
        auto *threads = new QThreadPool;
        threads->setMaxThreadCount(1);
        if (QCoreApplication::instance())
            qAddPostRoutine([] { writerPool().waitForDone(); });
        return threads;
    }();
    return *pool;
}

std::unique_ptr<Defaults> &instanceSlot()
{
    static std::unique_ptr<Defaults> slot;
    return slot;
}
} // namespace

Defaults &Defaults::standard()
{
    static std::once_flag once;
    std::call_once(once, [] {
        instanceSlot().reset(new Defaults);
        // Owned by the main thread whoever asked first, so that queued
        // change signals have an event loop.
        if (QCoreApplication *app = QCoreApplication::instance())
            instanceSlot()->moveToThread(app->thread());
    });
    return *instanceSlot();
}

void Defaults::resetForTesting()
{
    Defaults &defaults = standard();
    // A write still queued for the store as it was is finished first: it
    // would otherwise find the store opened again and leave the change that
    // queued it unwritten.
    waitForWrites();
    std::lock_guard lock(defaults.m_mutex);
    defaults.open();
}

Defaults::Defaults()
{
    open();
}

// A queued write reads this store: it is finished before the store goes
// (at exit, a command-line option's change would otherwise be written by a
// thread still running while the process ends).
Defaults::~Defaults()
{
    waitForWrites();
}

void Defaults::waitForWrites()
{
    writerPool().waitForDone();
}

void Defaults::open()
{
    m_path = QDir::homePath() + QStringLiteral("/.config/tarsel/defaults.json");
    m_values.clear();
    m_dirty = false;
    ++m_generation;
    m_writeQueued = false;   // the store opened now has no write queued yet
    // Read like every file in the user's folders: a regular file only,
    // never waited on.
    const RegularFile::Read read = RegularFile::read(m_path);
    m_unreadable = read.exists && (!read.ok || !parseJson(read.bytes, &m_values));
    if (m_unreadable) {
        m_values.clear();
        qWarning().noquote() << "Defaults: cannot parse" << m_path
                             << "- leaving it untouched; changes are kept for this run only";
    }
}

QString Defaults::filePath() const
{
    std::lock_guard lock(m_mutex);
    return m_path;
}

bool Defaults::isFileUnreadable() const
{
    std::lock_guard lock(m_mutex);
    return m_unreadable;
}

QVariant Defaults::value(const QString &key) const
{
    std::lock_guard lock(m_mutex);
    return m_values.value(key);
}

bool Defaults::contains(const QString &key) const
{
    return value(key).isValid();
}

QStringList Defaults::keys() const
{
    std::lock_guard lock(m_mutex);
    return m_values.keys();
}

std::optional<QString> Defaults::string(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::QString)
        return std::nullopt;
    return v.toString();
}

std::optional<bool> Defaults::boolean(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::Bool)
        return std::nullopt;
    return v.toBool();
}

std::optional<qint64> Defaults::integer(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::ULongLong || v.typeId() == QMetaType::ULong) {
        if (v.toULongLong() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(v.toULongLong());
    }
    if (!isIntegerType(v.typeId()))
        return std::nullopt;
    return v.toLongLong();
}

std::optional<double> Defaults::number(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float && !isIntegerType(v.typeId()))
        return std::nullopt;
    return v.toDouble();
}

std::optional<QStringList> Defaults::stringList(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QStringList)
        return v.toStringList();
    if (v.typeId() != QMetaType::QVariantList)
        return std::nullopt;
    QStringList out;
    for (const QVariant &item : v.toList()) {
        if (item.typeId() != QMetaType::QString)
            return std::nullopt;
        out.append(item.toString());
    }
    return out;
}

std::optional<QVariantMap> Defaults::map(const QString &key) const
{
    const QVariant v = value(key);
    if (v.typeId() == QMetaType::QVariantMap)
        return v.toMap();
    if (v.typeId() == QMetaType::QVariantHash) {
        QVariantMap out;
        const QVariantHash hash = v.toHash();
        for (auto it = hash.begin(); it != hash.end(); ++it)
            out.insert(it.key(), it.value());
        return out;
    }
    return std::nullopt;
}

void Defaults::setValue(const QString &key, const QVariant &value)
{
    if (!value.isValid()) {
        remove(key);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        const QVariant old = m_values.value(key);
        if (old == value && old.typeId() == value.typeId())
            return;
        m_values.insert(key, value);
        m_dirty = true;
    }
    scheduleWrite();
    Q_EMIT changed(key);
}

void Defaults::remove(const QString &key)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_values.contains(key))
            return;
        m_values.remove(key);
        m_dirty = true;
    }
    scheduleWrite();
    Q_EMIT changed(key);
}

void Defaults::scheduleWrite()
{
    if (m_writeQueued.exchange(true))
        return;   // the write queued takes this change too
    quint64 generation = 0;
    {
        std::lock_guard lock(m_mutex);
        generation = m_generation;
    }
    writerPool().start([this, generation] { writeFile(generation); });
}

void Defaults::writeFile(quint64 generation)
{
    m_writeQueued = false;
    writeNow(generation);
}

bool Defaults::writeNow(quint64 generation)
{
    QVariantMap map;
    QString path;
    {
        std::lock_guard lock(m_mutex);
        // A store opened again since (another home) has its own writes; an
        // unreadable file keeps the changes in memory.
        if (generation != m_generation || m_unreadable)
            return false;
        if (!m_dirty)
            return true;
        path = m_path;
        map = m_values;
        m_dirty = false;
    }
    std::lock_guard file(m_fileLock);
    // A home gone meanwhile (a test's) is not made again.
    if (!QFileInfo(QDir::homePath()).isDir() || !path.startsWith(QDir::homePath()))
        return false;
    QDir().mkpath(QFileInfo(path).absolutePath());
    const QByteArray bytes = toJson(map);
    // Through the one file writer, which keeps the file's owner, group,
    // mode, extended attributes and ACLs. A file changed since it was read
    // is read again: what it holds is replaced by the store as it is, unless
    // it is no longer JSON (a file the user broke by hand is never replaced).
    for (int attempt = 0; attempt < 5; ++attempt) {
        const RegularFile::Read current = RegularFile::read(path);
        QVariantMap ignored;
        if (current.exists && (!current.ok || !parseJson(current.bytes, &ignored)))
            break;
        const SafeFileWriter::Result r = current.exists ? SafeFileWriter::replace(path, current.bytes, bytes)
                                                        : SafeFileWriter::create(path, bytes);
        if (r.written() || r.outcome == SafeFileWriter::Outcome::Unchanged)
            return true;
        if (r.outcome == SafeFileWriter::Outcome::Failed) {
            qWarning().noquote() << "Defaults: cannot write" << path << "-" << r.error;
            break;
        }
    }
    std::lock_guard lock(m_mutex);
    if (generation == m_generation)
        m_dirty = true;   // tried again at the next change or sync
    return false;
}

bool Defaults::sync()
{
    waitForWrites();
    quint64 generation = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_unreadable)
            return false;
        generation = m_generation;
    }
    return writeNow(generation);
}

#include "moc_Defaults.cpp"
