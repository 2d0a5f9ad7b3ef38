#include "data/sections/OrgFileSnapshot.h"

#include "platform/RegularFile.h"

#include "platform/SafeFileWriter.h"

#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <algorithm>


OrgFileSnapshot OrgFileSnapshot::read(const QString &path)
{
    OrgFileSnapshot snapshot;
    snapshot.m_path = path;
    snapshot.m_exists = QFileInfo::exists(path);
    if (!snapshot.m_exists)
        return snapshot;
    QFile file(path);
    QString why;
    if (!RegularFile::open(file, &why)) {
        snapshot.m_readError = why;
        return snapshot;
    }
    snapshot.m_bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        snapshot.m_readError = file.errorString();
    snapshot.m_writable = QFileInfo(path).isWritable();
    return snapshot;
}

OrgFileSnapshot::WriteResult OrgFileSnapshot::write(const QByteArray &bytes, QString *error) const
{
    // The writer halvornd uses too: it takes the writers' lock of the file,
    // so the two never check and swap one file at once, and it compares what
    // it swapped out, so another program's save is never replaced unseen.
    const SafeFileWriter::Result result =
        m_exists ? SafeFileWriter::replace(m_path, m_bytes, bytes) : SafeFileWriter::create(m_path, bytes);
    switch (result.outcome) {
    case SafeFileWriter::Outcome::Written:
    case SafeFileWriter::Outcome::Unchanged:
        return WriteResult::Written;
    case SafeFileWriter::Outcome::Conflict:
    case SafeFileWriter::Outcome::Exists:
        return WriteResult::Changed;
    case SafeFileWriter::Outcome::Failed:
        break;
    }
    *error = result.error;
    return WriteResult::Failed;
}

void OrgFileSnapshot::pauseBeforeRetry(int attempt)
{
    if (attempt > 0)
        QThread::msleep(std::min(2 * attempt, 50));
}
