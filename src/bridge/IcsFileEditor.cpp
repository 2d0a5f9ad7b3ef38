#include "bridge/IcsFileEditor.h"

#include "bridge/IcsFileSnapshot.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <unistd.h>

namespace {
// One lock per file path, kept for the life of the process.
std::shared_ptr<std::mutex> lockFor(const QString &path)
{
    static std::mutex mutex;
    static QHash<QString, std::shared_ptr<std::mutex>> locks;
    std::lock_guard lock(mutex);
    std::shared_ptr<std::mutex> &entry = locks[QFileInfo(path).absoluteFilePath()];
    if (!entry)
        entry = std::make_shared<std::mutex>();
    return entry;
}

bool readWhole(const QString &path, QByteArray *bytes, IcsFileSnapshot::Stamp *stamp, QString *error)
{
    QFile file(path);
    if (!IcsFileSnapshot::stampOf(path, stamp) || !file.open(QIODevice::ReadOnly)) {
        *error = file.exists() ? file.errorString() : QStringLiteral("the file is gone");
        return false;
    }
    *bytes = file.readAll();
    return true;
}

// Whether the file still is the version that was read.
bool stillAsRead(const QString &path, const QByteArray &bytes, const IcsFileSnapshot::Stamp &stamp)
{
    QByteArray now;
    IcsFileSnapshot::Stamp nowStamp;
    QString ignored;
    if (!readWhole(path, &now, &nowStamp, &ignored))
        return false;
    return nowStamp.inode == stamp.inode && nowStamp.device == stamp.device && now == bytes;
}

bool hasItems(const IcsDocument &document)
{
    return !document.calendarChildren("VEVENT").isEmpty() || !document.calendarChildren("VTODO").isEmpty()
        || !document.calendarChildren("VJOURNAL").isEmpty();
}
}

IcsFileEditor::Outcome IcsFileEditor::edit(const QString &path, const Change &change, bool removeWhenEmpty,
                                           QString *error)
{
    const std::shared_ptr<std::mutex> fileLock = lockFor(path);
    std::lock_guard lock(*fileLock);
    for (int attempt = 0; attempt < maxAttempts; ++attempt) {
        QByteArray before;
        IcsFileSnapshot::Stamp stamp;
        if (!readWhole(path, &before, &stamp, error))
            return Outcome::Failed;
        IcsDocument document = IcsDocument::parse(before);
        if (!document.isClean()) {
            *error = QStringLiteral("%1 cannot be read cleanly (%2); it was left unchanged")
                         .arg(QFileInfo(path).fileName(), document.problem());
            return Outcome::Failed;
        }
        if (!change(document, error))
            return Outcome::Failed;
        const QByteArray after = document.toBytes();
        if (removeWhenEmpty && !hasItems(IcsDocument::parse(after))) {
            if (!stillAsRead(path, before, stamp))
                continue;
            QFile file(path);
            if (!file.remove()) {
                *error = file.errorString();
                return Outcome::Failed;
            }
            return Outcome::Removed;
        }
        if (after == before)
            return Outcome::Unchanged;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(after) != after.size()) {
            *error = file.errorString();
            return Outcome::Failed;
        }
        if (!stillAsRead(path, before, stamp)) {
            file.cancelWriting();
            continue; // another program wrote it: make the change again on its text
        }
        if (!file.commit()) {
            *error = file.errorString();
            return Outcome::Failed;
        }
        return Outcome::Written;
    }
    *error = QStringLiteral("%1 kept changing while it was written; try again").arg(QFileInfo(path).fileName());
    return Outcome::Failed;
}

bool IcsFileEditor::create(const QString &path, const QByteArray &bytes, QString *error)
{
    const std::shared_ptr<std::mutex> fileLock = lockFor(path);
    std::lock_guard lock(*fileLock);
    // Write beside it, then link into place: link fails when the name is taken.
    const QFileInfo target(path);
    const QString temporary = target.absolutePath() + QStringLiteral("/.") + target.fileName()
        + QStringLiteral(".tmp-") + QString::number(::getpid());
    QFile file(temporary);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) || file.write(bytes) != bytes.size() || !file.flush()) {
        *error = file.errorString();
        file.remove();
        return false;
    }
    ::fsync(file.handle());
    file.close();
    const int linked = ::link(QFile::encodeName(temporary).constData(), QFile::encodeName(path).constData());
    const int err = errno;
    QFile::remove(temporary);
    if (linked != 0) {
        *error = err == EEXIST ? QStringLiteral("an item with this identifier exists already")
                               : QString::fromLocal8Bit(strerror(err));
        return false;
    }
    return true;
}
