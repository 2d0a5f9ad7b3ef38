/*
 * Sends one folder to halvornd and tells the rest of the application how that ended. Control runs
 * from apply to attempt, to a background query and back to the main thread, where it ends in a
 * signal or a timer starts the next attempt. The pending folder and the generation number are read
 * and changed on the main thread alone, so they need no lock.
 */
#include "shell/GTDFolderApplier.h"

#include "data/GTDCache.h"
#include "onboarding/views/GTDSetupStepView.h"
#include "platform/Defaults.h"
#include "platform/Dispatch.h"
#include "platform/NotificationCenter.h"
#include "base/AppNotifications.h"
#include "base/L.h"
#include "base/Logger.h"
#include "settings/HalvornConfig.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>

#include <optional>

GTDFolderApplier::GTDFolderApplier(QObject *parent)
    : QObject(parent)
{
}

void GTDFolderApplier::applyStored()
{
    const QString folder =
        Defaults::standard().string(QLatin1String(GTDSetupStepView::gtdDirectoryKey)).value_or(QString());
    if (!folder.isEmpty())
        apply(folder);
}

void GTDFolderApplier::apply(const QString &folder)
{
    // The pending folder is cleared at the end of a run, so the same folder can be sent again
    // afterwards.
    if (folder == m_pending)
        return;
    m_pending = folder;
    // A new number retires the earlier run: if A went out as 1 and B follows as 2, A's late reply
    // finds 1 != 2 and leaves B's pending folder alone.
    attempt(++m_generation, folder, 1);
}

void GTDFolderApplier::attempt(quint64 generation, const QString &folder, int number)
{
    runInBackground([self = QPointer(this), generation, folder, number] {
        // No reply: halvornd is not listening yet. A reply without success
        // is its refusal.
        const std::optional<QJsonObject> reply =
            HalvornConfig::query(QStringLiteral("set"), {{QStringLiteral("section"), QStringLiteral("paths")},
                                                         {QStringLiteral("key"), QStringLiteral("gtd_root")},
                                                         {QStringLiteral("value"), folder}});
        runOnMain(self, [self, generation, folder, number, reply] {
            if (!self || generation != self->m_generation)
                return;
            // Only silence is retried; a refusal ends the run at once. With the defaults, 150
            // attempts have 149 waits of 200 ms between them, about 30 s plus the queries' own
            // time.
            if (!reply && number < self->m_timing.attempts) {
                QTimer::singleShot(self->m_timing.retryInterval, self, [self, generation, folder, number] {
                    if (self && generation == self->m_generation)
                        self->attempt(generation, folder, number + 1);
                });
                return;
            }
            // Cleared before the signals, so a slot that applies the same folder again is not
            // turned away as a duplicate.
            self->m_pending.clear();
            if (reply && reply->value(QStringLiteral("success")).toBool()) {
                Logger::log(QStringLiteral("GTD folder applied: ") + folder, LogLevel::Info, LogCategory::Onboarding);
                // Whatever was read from the previous root is stale.
                GTDCache::shared().clear();
                NotificationCenter::instance().post(AppNotifications::gtdDataDidChange);
                Q_EMIT self->applied(folder);
                return;
            }
            QString reason = reply ? reply->value(QStringLiteral("error")).toString() : L::Onboarding::daemonNoAnswer();
            if (reason.isEmpty())
                reason = L::Onboarding::daemonNoAnswer();
            Logger::log(QStringLiteral("GTD folder refused: ") + folder + QStringLiteral(": ") + reason,
                        LogLevel::Warning, LogCategory::Onboarding);
            Q_EMIT self->refused(folder, reason);
        });
    });
}

#include "moc_GTDFolderApplier.cpp"
