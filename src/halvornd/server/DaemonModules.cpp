/*
 * Builds the request modules on one shared store and configuration, connects them to each other,
 * then registers them in the dispatcher.
 */
#include "halvornd/server/DaemonModules.h"

#include "halvornd/server/BridgeLink.h"
#include "halvornd/server/DaemonOptions.h"
#include "halvornd/server/Dispatcher.h"

// Members are built in the order of their declaration, not of this list; checklists takes a
// reference to changes, so changes must stay declared before it.
DaemonModules::DaemonModules(GtdStore &store, ConfigStore &config, Dispatcher &dispatcher, const DaemonOptions &options)
    : reads(store), changes(store), referenceReads(store), referenceChanges(store), archive(store), configModule(config),
      checklists(store, changes, dispatcher),
      mail(config, MailAccountSource(BridgeLink(BridgeLink::socketPathIn(options.cacheDir)),
                                     MailAccountSource::defaultAccountsFile()))
{
    // Without the option, mirror stays null and changes gets no write-back. The mirror shares the
    // dispatcher's writer lock.
    if (options.reminders) {
        mirror = std::make_unique<ReminderMirror>(store, config, BridgeLink(BridgeLink::socketPathIn(options.cacheDir)),
                                                  dispatcher.writerLock());
        changes.setWriteBack(mirror->writeBack());
    }
    reads.registerIn(dispatcher);
    changes.registerIn(dispatcher);
    referenceReads.registerIn(dispatcher);
    referenceChanges.registerIn(dispatcher);
    archive.registerIn(dispatcher);
    // The handler captures this, so the object must stay at its address while the dispatcher can
    // call it.
    dispatcher.addModule(QStringLiteral("config"),
                         [this](const QString &cmd, const QJsonObject &params) { return configModule.handle(cmd, params); },
                         &ConfigModule::changes);
    checklists.registerIn(dispatcher);
    mail.registerIn(dispatcher);
}
