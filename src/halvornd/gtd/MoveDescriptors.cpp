/*
 * Takes and returns the descriptors a move reserves. holdBack ends with all spares held or closes
 * what it took and throws; each release also resets what it closed, so repeating it closes nothing
 * twice.
 */
#include "halvornd/gtd/MoveDescriptors.h"

#include "halvornd/server/RequestError.h"

#include "platform/LateWriteRecord.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool shortOfDescriptors(int error)
{
    return error == EMFILE || error == ENFILE;
}

} // namespace

MoveDescriptors::~MoveDescriptors()
{
    releaseAll();
}

void MoveDescriptors::holdBack(const QString &fileName)
{
    releaseAll();
    m_list = LateWriteRecord::openForAppending();
    // errno is copied before another call can overwrite it. Only a shortage of descriptors counts
    // against the list; other failures are cleared below and the spares are still taken.
    int error = m_list < 0 ? errno : 0;
    if (!shortOfDescriptors(error)) {
        error = 0;
        while (int(m_spares.size()) < spares) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                error = errno;
                break;
            }
            m_spares.push_back(fd);
        }
    }
    if (error == 0)
        return;
    releaseAll();
    throw RequestError::io(QStringLiteral("Cannot move the entry to %1: %2 (too few descriptors left to move it safely)")
                               .arg(fileName, QString::fromLocal8Bit(std::strerror(error))));
}

void MoveDescriptors::releaseSpares()
{
    for (const int fd : m_spares)
        ::close(fd);
    m_spares.clear();
}

void MoveDescriptors::releaseAll()
{
    releaseSpares();
    if (m_list >= 0)
        ::close(m_list);
    m_list = -1;
}
