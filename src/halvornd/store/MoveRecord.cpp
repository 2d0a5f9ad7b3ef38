#include "halvornd/store/MoveRecord.h"

#include "halvornd/server/DaemonLog.h"

#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>

#include <cerrno>
#include <numeric>
#include <optional>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A move let go with at least this many bytes has the file written anew.
constexpr qint64 largeMoveBytes = 64 * 1024;

QByteArray headerOf(quint64 key, const MoveRecord::Kept &move)
{
    QJsonArray sizes;
    for (const QByteArray &b : move.bytes)
        sizes.append(qint64(b.size()));
    const QJsonObject o{{QStringLiteral("key"), qint64(key)}, {QStringLiteral("keep"), move.fields}, {QStringLiteral("sizes"), sizes}};
    return QJsonDocument(o).toJson(QJsonDocument::Compact) + '\n';
}

qint64 bytesOf(const MoveRecord::Kept &move)
{
    qint64 n = 0;
    for (const QByteArray &b : move.bytes)
        n += b.size();
    return n;
}

// Writes all of `pieces` to `fd`; false with errno set when it cannot.
bool writeAll(int fd, const QList<QByteArrayView> &pieces)
{
    for (const QByteArrayView bytes : pieces)
        for (qsizetype at = 0; at < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + at, size_t(bytes.size() - at));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            at += n;
        }
    return true;
}

QList<QByteArrayView> piecesOf(const QByteArray &header, const MoveRecord::Kept &move)
{
    QList<QByteArrayView> pieces{header};
    for (const QByteArray &b : move.bytes)
        pieces << b;
    pieces << QByteArrayView("\n");
    return pieces;
}

// The cache folder may have been removed (a cleaner): made again.
void makeFolder(const QString &path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo::exists(folder) && QDir().mkpath(folder))
        ::chmod(QFile::encodeName(folder).constData(), 0700);
}

// A kept move's record as the reader finds it: its line, and where its
// bytes are in the file.
struct Found
{
    QJsonObject fields;
    QList<qint64> sizes;
    qint64 at = -1; // where its bytes begin (-1: inside the line, the earlier form)
};

// The sizes a record's line names, when they fit the `room` left in the file.
std::optional<QList<qint64>> sizesIn(const QJsonValue &value, qint64 room)
{
    QList<qint64> sizes;
    qint64 total = 0;
    for (const QJsonValue &v : value.toArray()) {
        const qint64 n = v.toInteger(-1);
        if (n < 0 || n > room - total)
            return std::nullopt;
        total += n;
        sizes << n;
    }
    return sizes;
}

} // namespace

void MoveRecord::setPath(const QString &path)
{
    m_path = path;
    m_lines = 0;
    m_bytes.clear();
}

QList<MoveRecord::Kept> MoveRecord::read() const
{
    QFile file(m_path);
    // Only a regular file is read: a FIFO put in its place would hold the
    // start for good.
    if (m_path.isEmpty() || !RegularFile::open(file))
        return {};
    const qint64 size = file.size();
    // First the lines, stepping over the bytes; then the bytes of the moves
    // still kept only.
    QList<Found> found;
    QHash<qint64, qsizetype> at;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        if (line.isEmpty())
            break; // a read error: what was found so far
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        const qint64 key = o.value(QStringLiteral("key")).toInteger();
        if (key <= 0)
            continue; // a line cut short by a kill (or bytes after one)
        if (const QJsonObject move = o.value(QStringLiteral("keep")).toObject(); !move.isEmpty()) {
            Found f{move, {}, -1};
            if (o.contains(QStringLiteral("sizes"))) {
                const qint64 from = file.pos();
                const std::optional<QList<qint64>> sizes = sizesIn(o.value(QStringLiteral("sizes")), size - from - 1);
                qint64 total = 0;
                for (const qint64 n : sizes.value_or(QList<qint64>()))
                    total += n;
                char end = 0;
                // Cut short by a kill: the lines after its own are read as
                // any others (nothing whole follows such a record).
                if (!sizes || !file.seek(from + total) || !file.getChar(&end) || end != '\n') {
                    file.seek(from);
                    continue;
                }
                f.sizes = *sizes;
                f.at = from;
            }
            at.insert(key, found.size());
            found << f;
        } else if (o.value(QStringLiteral("done")).toBool()) {
            if (const auto it = at.constFind(key); it != at.constEnd())
                found[*it] = Found();
        }
    }
    QList<Kept> kept;
    for (const Found &f : std::as_const(found)) {
        if (f.fields.isEmpty())
            continue;
        Kept move{f.fields, {}};
        if (f.at >= 0) {
            file.seek(f.at);
            for (const qint64 n : f.sizes)
                move.bytes << file.read(n);
            if (bytesOf(move) != std::accumulate(f.sizes.cbegin(), f.sizes.cend(), qint64(0)))
                continue; // the file shrank meanwhile
        }
        kept << move;
    }
    return kept;
}

bool MoveRecord::keep(quint64 key, const Kept &move, QString *error)
{
    if (!append(piecesOf(headerOf(key, move), move), error))
        return false;
    if (isOn())
        m_bytes.insert(key, bytesOf(move));
    return true;
}

void MoveRecord::letGo(quint64 key, const std::function<QList<std::pair<quint64, Kept>>()> &live)
{
    if (m_path.isEmpty())
        return;
    const qint64 bytes = m_bytes.take(key);
    // The last move kept, or one whose bytes would stay large in the file:
    // written anew with those still kept, so nothing of it stays there.
    const bool anew = m_bytes.isEmpty() || bytes >= largeMoveBytes || (m_lines >= 256 && m_lines > 4 * m_bytes.size());
    if (anew && rewrite(m_bytes.isEmpty() ? QList<std::pair<quint64, Kept>>() : live()))
        return;
    const QByteArray line = QJsonDocument(QJsonObject{{QStringLiteral("key"), qint64(key)}, {QStringLiteral("done"), true}})
                                .toJson(QJsonDocument::Compact)
                            + '\n';
    append({line}, nullptr);
}

bool MoveRecord::append(const QList<QByteArrayView> &pieces, QString *error)
{
    if (m_path.isEmpty())
        return true;
    makeFolder(m_path);
    const int fd = RegularFile::openForAppending(QFile::encodeName(m_path), 0600, false);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)), error);
    // A record written in part (a full disk) is taken off again, so that the
    // next one follows whole ones; a kill leaves at most the last cut short,
    // which the reader skips.
    struct stat before {};
    const bool sized = ::fstat(fd, &before) == 0;
    const bool whole = writeAll(fd, pieces);
    const int writeError = errno;
    if (!whole && sized)
        (void)::ftruncate(fd, before.st_size);
    ::close(fd);
    if (!whole)
        return fail(QString::fromLocal8Bit(std::strerror(writeError)), error);
    ++m_lines;
    return true;
}

bool MoveRecord::rewrite(const QList<std::pair<quint64, Kept>> &moves)
{
    if (m_path.isEmpty())
        return true;
    makeFolder(m_path);
    // Written whole beside it and renamed into place: a kill leaves the old
    // file or the new one.
    const QByteArray target = QFile::encodeName(m_path);
    const QByteArray temp = target + ".new";
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)), nullptr);
    bool whole = true;
    for (const auto &[key, move] : moves) {
        const QByteArray header = headerOf(key, move);
        if (!(whole = writeAll(fd, piecesOf(header, move))))
            break;
    }
    const int writeError = errno;
    if (::close(fd) != 0 || !whole || ::rename(temp.constData(), target.constData()) != 0) {
        const int error = whole ? errno : writeError;
        ::unlink(temp.constData());
        return fail(QString::fromLocal8Bit(std::strerror(error)), nullptr);
    }
    m_lines = moves.size();
    m_bytes.clear();
    for (const auto &[key, move] : moves)
        m_bytes.insert(key, bytesOf(move));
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
