#pragma once

#include "halvornd/checklist/ChecklistModule.h"
#include "halvornd/config/ConfigModule.h"
#include "halvornd/gtd/GtdArchive.h"
#include "halvornd/gtd/GtdChanges.h"
#include "halvornd/gtd/GtdReads.h"
#include "halvornd/mail/MailModule.h"
#include "halvornd/references/ReferenceChanges.h"
#include "halvornd/references/ReferenceReads.h"
#include "halvornd/reminders/ReminderMirror.h"

#include <memory>

class ConfigStore;
class Dispatcher;
class GtdStore;
class DaemonOptions;

// Every request module of the daemon, registered in the dispatcher when
// made. The reminder mirror exists only when reminders are enabled.
struct DaemonModules
{
    DaemonModules(GtdStore &store, ConfigStore &config, Dispatcher &dispatcher, const DaemonOptions &options);

    GtdReads reads;
    GtdChanges changes;
    ReferenceReads referenceReads;
    ReferenceChanges referenceChanges;
    GtdArchive archive;
    ConfigModule configModule;
    ChecklistModule checklists;
    MailModule mail;
    std::unique_ptr<ReminderMirror> mirror;
};
