#include "kit/LateWriteNotifier.h"

#include "base/L.h"
#include "kit/DesktopNotification.h"
#include "platform/LateWriteRecord.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

LateWriteNotifier::LateWriteNotifier(const QString &listPath, QObject *parent)
    : QObject(parent)
    , m_listPath(listPath.isEmpty() ? LateWriteRecord::path() : listPath)
{
}

LateWriteNotifier::~LateWriteNotifier() = default;

void LateWriteNotifier::start()
{
    if (m_watcher)
        return;
    m_offset = QFileInfo(m_listPath).size();
    m_watcher = new QFileSystemWatcher(this);
    // The folder shows the list appear; the file shows lines added to it.
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, [this] {
        watch();
        check();
    });
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, [this] {
        watch();
        check();
    });
    watch();
}

void LateWriteNotifier::watch()
{
    // Until the list's folder exists, its parent shows it appear.
    const QString folder = QFileInfo(m_listPath).absolutePath();
    const QString watched = QFileInfo::exists(folder) ? folder : QFileInfo(folder).absolutePath();
    if (!m_watcher->directories().contains(watched) && QFileInfo::exists(watched))
        m_watcher->addPath(watched);
    if (!m_watcher->files().contains(m_listPath) && QFileInfo::exists(m_listPath))
        m_watcher->addPath(m_listPath);
}

void LateWriteNotifier::check()
{
    for (const QString &copy : LateWriteRecord::readSince(m_listPath, &m_offset)) {
        DesktopNotification::post(L::Daemon::lateWriteKeptTitle(originalName(copy)),
                                  L::Daemon::lateWriteKeptMessage(originalName(copy), QFileInfo(copy).fileName()));
        Q_EMIT told(copy);
    }
}

QString LateWriteNotifier::originalName(const QString &copyPath)
{
    const QString name = QFileInfo(copyPath).fileName();
    const qsizetype mark = name.lastIndexOf(QStringLiteral(".late-write-"));
    return mark > 0 ? name.left(mark) : name;
}
