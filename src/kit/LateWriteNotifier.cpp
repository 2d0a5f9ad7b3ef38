#include "kit/LateWriteNotifier.h"

#include "base/L.h"
#include "kit/DesktopNotification.h"
#include "platform/Dispatch.h"
#include "platform/LateWriteRecord.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>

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
    // The list is read on a background thread: it is a file other programs
    // write, and whatever stands under its name must never hold the window.
    // One read at a time, so that the offset moves in order; a change seen
    // meanwhile is read after it.
    if (m_reading) {
        m_readAgain = true;
        return;
    }
    m_reading = true;
    m_readAgain = false;
    QPointer<LateWriteNotifier> guard(this);
    runInBackground([guard, listPath = m_listPath, offset = m_offset] {
        qint64 next = offset;
        const QList<LateWriteRecord::Entry> entries = LateWriteRecord::readSince(listPath, &next);
        runOnMain(guard, [guard, entries, next] { guard->tell(entries, next); });
    });
}

void LateWriteNotifier::tell(const QList<LateWriteRecord::Entry> &entries, qint64 offset)
{
    m_offset = offset;
    m_reading = false;
    QList<LateWriteRecord::Entry> inBoth;
    for (const LateWriteRecord::Entry &entry : entries) {
        if (entry.copy.isEmpty()) {
            inBoth << entry;
            continue;
        }
        const QString &copy = entry.copy;
        DesktopNotification::post(L::Daemon::lateWriteKeptTitle(originalName(copy)),
                                  L::Daemon::lateWriteKeptMessage(originalName(copy), QFileInfo(copy).fileName()));
        Q_EMIT told(copy);
    }
    tellInBoth(inBoth);
    Q_EMIT looked();
    if (m_readAgain)
        check();
}

void LateWriteNotifier::tellInBoth(const QList<LateWriteRecord::Entry> &entries)
{
    if (entries.isEmpty())
        return;
    // One notice, naming each entry and its two files: several at once
    // (moves beside an editor that kept saving) are one look for the user.
    if (entries.size() == 1) {
        const LateWriteRecord::Entry &entry = entries.first();
        const QString first = QFileInfo(entry.first).fileName();
        const QString second = QFileInfo(entry.second).fileName();
        DesktopNotification::post(L::Daemon::entryInBothTitle(first, second),
                                  entry.title.isEmpty() ? L::Daemon::entryInBothMessage(first, second)
                                                        : L::Daemon::entryInBothNamedMessage(first, second, entry.title));
    } else {
        QStringList lines;
        for (const LateWriteRecord::Entry &entry : entries)
            lines << L::Daemon::entryInBothLine(entry.title, QFileInfo(entry.first).fileName(),
                                                QFileInfo(entry.second).fileName());
        DesktopNotification::post(L::Daemon::entriesInBothTitle(int(entries.size())),
                                  L::Daemon::entriesInBothMessage(lines.join(QLatin1Char('\n'))));
    }
    for (const LateWriteRecord::Entry &entry : entries)
        Q_EMIT toldInBoth(entry.first, entry.second, entry.title);
}

QString LateWriteNotifier::originalName(const QString &copyPath)
{
    const QString name = QFileInfo(copyPath).fileName();
    const qsizetype mark = name.lastIndexOf(QStringLiteral(".late-write-"));
    return mark > 0 ? name.left(mark) : name;
}
