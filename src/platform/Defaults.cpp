#include "platform/Defaults.h"

#include "platform/RegularFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>
#include <QThreadPool>
#include <QtDebug>
#include <limits>

namespace {
bool readJson(QIODevice &device, QSettings::SettingsMap &map)
{
    const QByteArray bytes = device.readAll();
    if (bytes.trimmed().isEmpty())
        return true;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject object = doc.object();
    for (auto it = object.begin(); it != object.end(); ++it)
        map.insert(it.key(), it.value().toVariant());
    return true;
}

// Whether the file at `path` holds something we cannot parse.
bool holdsUnparsableContent(const QString &path)
{
    QFile file(path);
    if (!RegularFile::open(file))
        return false;   // missing: nothing to lose
    QSettings::SettingsMap ignored;
    return !readJson(file, ignored);
}

bool writeJson(QIODevice &device, const QSettings::SettingsMap &map)
{
    // QSettings writes its whole map after a failed read, which would replace
    // a file the user broke by hand with what is left in memory. Refusing here
    // cancels the atomic save and keeps the file as it is.
    if (const auto *file = qobject_cast<QFileDevice *>(&device)) {
        if (holdsUnparsableContent(file->fileName()))
            return false;
    }
    QJsonObject object;
    for (auto it = map.begin(); it != map.end(); ++it)
        object.insert(it.key(), QJsonValue::fromVariant(it.value()));
    const QByteArray bytes = QJsonDocument(object).toJson(QJsonDocument::Indented);
    return device.write(bytes) == bytes.size();
}

bool isIntegerType(int id)
{
    return id == QMetaType::Int || id == QMetaType::LongLong || id == QMetaType::UInt
        || id == QMetaType::ULongLong || id == QMetaType::Long || id == QMetaType::ULong
        || id == QMetaType::Short || id == QMetaType::UShort;
}

// Keeps QSettings from writing the file on its own thread when it sees a
// change: the store writes it on its writer instead.
class SyncDeferral : public QObject
{
public:
    bool eventFilter(QObject *, QEvent *event) override { return event->type() == QEvent::UpdateRequest; }
};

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

QSettings::Format Defaults::jsonFormat()
{
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("json"), readJson, writeJson);
    return format;
}

Defaults &Defaults::standard()
{
    static std::once_flag once;
    std::call_once(once, [] {
        instanceSlot().reset(new Defaults);
        // Owned by the main thread whoever asked first, so that QSettings'
        // deferred writes and queued change signals have an event loop.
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
    m_settings.reset();
    m_path = QDir::homePath() + QStringLiteral("/.config/tarsel/defaults.json");
    m_settings = std::make_unique<QSettings>(m_path, jsonFormat());
    if (QCoreApplication *app = QCoreApplication::instance())
        m_settings->moveToThread(app->thread());
    m_settings->setAtomicSyncRequired(true);
    m_syncDeferral = std::make_unique<SyncDeferral>();
    m_syncDeferral->moveToThread(m_settings->thread());
    m_settings->installEventFilter(m_syncDeferral.get());
    ++m_generation;
    m_writeQueued = false;   // the store opened now has no write queued yet
    m_unreadable = m_settings->status() == QSettings::FormatError;
    if (m_unreadable)
        qWarning().noquote() << "Defaults: cannot parse" << m_path
                             << "- leaving it untouched; changes are kept for this run only";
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
    return m_settings->value(key);
}

bool Defaults::contains(const QString &key) const
{
    return value(key).isValid();
}

QStringList Defaults::keys() const
{
    std::lock_guard lock(m_mutex);
    return m_settings->allKeys();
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
        const QVariant old = m_settings->value(key);
        if (old == value && old.typeId() == value.typeId())
            return;
        m_settings->setValue(key, value);
    }
    scheduleWrite();
    Q_EMIT changed(key);
}

void Defaults::remove(const QString &key)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_settings->contains(key))
            return;
        m_settings->remove(key);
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
    QSettings::SettingsMap map;
    QString path;
    {
        std::lock_guard lock(m_mutex);
        // A store opened again since (another home) has its own writes; an
        // unreadable file keeps the changes in memory.
        if (generation != m_generation || m_unreadable)
            return;
        path = m_path;
        const QStringList keys = m_settings->allKeys();
        for (const QString &key : keys)
            map.insert(key, m_settings->value(key));
    }
    std::lock_guard file(m_fileLock);
    // A home gone meanwhile (a test's) is not made again.
    if (!QFileInfo(QDir::homePath()).isDir() || !path.startsWith(QDir::homePath()))
        return;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return;
    // Refused (nothing replaced) when the file holds what we cannot parse.
    if (!writeJson(out, map)) {
        out.cancelWriting();
        return;
    }
    if (!out.commit())
        qWarning().noquote() << "Defaults: cannot write" << path << "-" << out.errorString();
}

bool Defaults::sync()
{
    waitForWrites();
    std::lock_guard file(m_fileLock);
    std::lock_guard lock(m_mutex);
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}

#include "moc_Defaults.cpp"
