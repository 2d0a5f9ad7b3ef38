/*
 * Hands org files, reminder lists and mail over to other programs. The inbox and reminder paths
 * look up the GTD root in a background job, then return to the main thread to open something or
 * tell the user why not. Mail is started directly in the caller's thread. The report callbacks are
 * called without a check, so callers must pass a non-empty function.
 */
#include "kit/sections/TaskActions.h"

#include "platform/RegularFile.h"

#include "base/L.h"
#include "data/GTDOps.h"
#include "kit/DesktopHandlers.h"
#include "data/sections/GTDRootLocator.h"
#include "base/AppNotifications.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemLog.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QPointer>

void TaskActions::openInEditor(const QString &file, int line)
{
    GTDOps::shared().openInEditor(file, line);
    NotificationCenter::instance().post(AppNotifications::closePopover);
}

void TaskActions::openGTDInbox(QObject *context)
{
    runInBackground([guard = QPointer<QObject>(context)] {
        const auto root = GTDRootLocator::configured();
        runOnMain(guard, [root] {
            if (!root) {
                SystemLog::write(SystemLog::Level::Warning, QStringLiteral("[TaskViews] Cannot get GTD path from daemon"));
                qWarning().noquote() << "[TaskViews] Cannot get GTD path from daemon";
                return;
            }
            openInEditor(*root + QStringLiteral("/Inbox.org"), 1);
        });
    });
}


namespace {

// The title a mirror file gives its list ("#+TITLE:" above the first
// heading); empty when it gives none.
QString mirrorTitle(const QString &path)
{
    // Only the first 50 reads are searched, so a long file without a title or heading stays cheap.
    // A line longer than 4096 bytes arrives in pieces, each counting as one read.
    QFile file(path);
    if (!RegularFile::open(file))
        return {};
    static const QByteArray key("#+title:");
    for (int i = 0; i < 50 && !file.atEnd(); ++i) {
        const QByteArray line = file.readLine(4096).trimmed();
        if (line.startsWith('*'))
            break;
        // The key is matched in lower case but the title is cut from the original line: "#+Title:
        // Groceries" gives "Groceries" with its capital kept.
        if (line.toLower().startsWith(key))
            return QString::fromUtf8(line.mid(key.size())).trimmed();
    }
    return {};
}

} // namespace

void TaskActions::openReminders(QObject *context, Report report, const QString &list)
{
    runInBackground([guard = QPointer<QObject>(context), report = std::move(report), list] {
        const auto root = GTDRootLocator::configured();
        const QString folder = root ? *root + QStringLiteral("/Reminders") : QString();
        QStringList lists = root ? QDir(folder).entryList({QStringLiteral("*.org")}, QDir::Files, QDir::Name)
                                 : QStringList();
        // The one list asked for, when it is mirrored.
        if (!list.isEmpty()) {
            // When no title matches, the full list stays, and the call goes on as if no list had
            // been named.
            for (const QString &name : std::as_const(lists)) {
                if (mirrorTitle(folder + QLatin1Char('/') + name) == list) {
                    // The loop has to end right after this, because the assignment replaces the
                    // list it is walking.
                    lists = QStringList{name};
                    break;
                }
            }
        }
        runOnMain(guard, [root, folder, lists, report] {
            if (!root) {
                report(L::Inbox::remindersNoRoot());
                return;
            }
            if (lists.isEmpty()) {
                report(L::Inbox::remindersNoLists(folder));
                return;
            }
            if (lists.size() == 1) {
                GTDOps::shared().openInEditor(folder + QLatin1Char('/') + lists.first(), 1);
                return;
            }
            QString error;
            if (!DesktopHandlers::openPath(folder, &error))
                report(L::Inbox::remindersFolderFailed(folder, error));
        });
    });
}

void TaskActions::openMail(const Report &report)
{
    QString error;
    if (DesktopHandlers::openMailProgram(&error))
        return;
    // An empty error text is taken to mean that no mail program is set; otherwise the text goes
    // into the message.
    report(error.isEmpty() ? L::Inbox::mailNoProgram() : L::Inbox::mailFailed(error));
}
