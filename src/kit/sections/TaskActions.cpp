#include "kit/sections/TaskActions.h"

#include "base/L.h"
#include "data/GTDOps.h"
#include "data/sections/GTDRootLocator.h"
#include "base/AppNotifications.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "platform/SystemLog.h"

#include <QDebug>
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

QString TaskActions::appleScriptUnavailable()
{
    return L::Error::appleScriptUnavailable();
}
