#include "halvornd/store/MoveRecord.h"

#include "halvornd/server/DaemonLog.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What the moves of a minute can hold: a larger file is not ours.
constexpr qint64 maxRecordBytes = qint64(256) << 20;

QByteArray lineOf(const QJsonObject &o)
{
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

// Writes all of `bytes` to `fd`; false with errno set when it cannot.
bool writeAll(int fd, const QByteArray &bytes)
{
    for (qsizetype at = 0; at < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + at, size_t(bytes.size() - at));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        at += n;
    }
    return true;
}

// The cache folder may have been removed (a cleaner): made again.
void makeFolder(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        ::chmod(QFile::encodeName(folder).constData(), 0700);
}

} // namespace

void MoveRecord::setPath(const QString &path)
{
    m_path = path;
    m_lines = 0;
}

QList<QJsonObject> MoveRecord::read() const
{
    QFile file(m_path);
    // Only a regular file is read: a FIFO put in its place would hold the
    // start for good.
    if (m_path.isEmpty() || !RegularFile::open(file) || file.size() > maxRecordBytes)
        return {};
    QList<QJsonObject> kept;
    QHash<qint64, qsizetype> at;
    for (const QByteArray &line : file.readAll().split('\n')) {
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        const qint64 key = o.value(QStringLiteral("key")).toInteger();
        if (key <= 0)
            continue; // a line cut short by a kill
        if (const QJsonObject move = o.value(QStringLiteral("keep")).toObject(); !move.isEmpty()) {
            at.insert(key, kept.size());
            kept << move;
        } else if (o.value(QStringLiteral("done")).toBool()) {
            if (const auto it = at.constFind(key); it != at.constEnd())
                kept[*it] = QJsonObject();
        }
    }
    kept.removeIf([](const QJsonObject &o) { return o.isEmpty(); });
    return kept;
}

bool MoveRecord::keep(quint64 key, const QJsonObject &move, QString *error)
{
    return append(lineOf(QJsonObject{{QStringLiteral("key"), qint64(key)}, {QStringLiteral("keep"), move}}), error);
}

void MoveRecord::letGo(quint64 key, qsizetype stillKept,
                       const std::function<QList<std::pair<quint64, QJsonObject>>()> &live)
{
    if (m_path.isEmpty())
        return;
    if (m_lines >= 256 && m_lines > 4 * stillKept && rewrite(live()))
        return;
    append(lineOf(QJsonObject{{QStringLiteral("key"), qint64(key)}, {QStringLiteral("done"), true}}), nullptr);
}

bool MoveRecord::append(const QByteArray &line, QString *error)
{
    if (m_path.isEmpty())
        return true;
    makeFolder(m_path);
    // One write each: a kill leaves whole lines and at most one cut short.
    const int fd = RegularFile::openForAppending(QFile::encodeName(m_path), 0600, false);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)), error);
    const bool whole = writeAll(fd, line);
    const int writeError = errno;
    ::close(fd);
    if (!whole)
        return fail(QString::fromLocal8Bit(std::strerror(writeError)), error);
    ++m_lines;
    return true;
}

bool MoveRecord::rewrite(const QList<std::pair<quint64, QJsonObject>> &moves)
{
    if (m_path.isEmpty())
        return true;
    makeFolder(m_path);
    QByteArray bytes;
    for (const auto &[key, move] : moves)
        bytes += lineOf(QJsonObject{{QStringLiteral("key"), qint64(key)}, {QStringLiteral("keep"), move}});
    // Written whole beside it and renamed into place: a kill leaves the old
    // file or the new one.
    const QByteArray target = QFile::encodeName(m_path);
    const QByteArray temp = target + ".new";
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)), nullptr);
    const bool whole = writeAll(fd, bytes);
    const int writeError = errno;
    if (::close(fd) != 0 || !whole || ::rename(temp.constData(), target.constData()) != 0) {
        const int error = whole ? errno : writeError;
        ::unlink(temp.constData());
        return fail(QString::fromLocal8Bit(std::strerror(error)), nullptr);
    }
    m_lines = moves.size();
    return true;
}

bool MoveRecord::fail(const QString &why, QString *error) const
{
    const QString message = QStringLiteral("cannot write %1: %2").arg(m_path, why);
    if (error)
        *error = message;
    DaemonLog::error(QStringLiteral("store"), message);
    return false;
}
