#pragma once

#include "data/AreaInfo.h"

#include <QString>
#include <QStringList>

#include <optional>

// What the area edit sheet stores. An area is renamed (its id becomes the
// slug of the new name) only when the name was changed and its slug differs
// from the id; the new id must not be empty nor another area's. perform()
// sends, each step waiting for the one before: the area's configuration
// entry (with "new_id" on a rename), the rename in the org files, the
// delegates' area and the configuration save, stopping at the first failure
// with a message that names the step. A rename is all or nothing: when
// halvornd refuses to rename the org files or the delegates, the steps
// already done are undone (the configuration entry gets its old id and
// values back). A step that got no answer in time is not undone, as
// halvornd may still make it: the message says so, and the same save run
// again completes the rename (an entry that already has the new id is this
// rename, made late). Every run that sent anything empties the read cache
// and announces the change. It blocks: run it off the GUI thread.
class AreaSave
{
public:
    struct Values {
        QString name;
        QString description;
        QString icon;
        QStringList calendars;
    };
    struct Result {
        bool ok = false;
        QString newId;
        QString error;
        // A step went unanswered: the change may still be made.
        bool unanswered = false;
        // Steps were undone: the same values sent again are a new action.
        bool undone = false;
    };

    static QString newId(const AreaInfo &area, const Values &values);
    static bool isRename(const AreaInfo &area, const Values &values);
    // Whether anything differs from the area as it was opened.
    static bool changesAnything(const AreaInfo &area, const Values &values);
    // The message that refuses the values, given the ids of every configured
    // area; nothing when they may be saved.
    static std::optional<QString> refusal(const AreaInfo &area, const Values &values, const QStringList &areaIds);
    static Result perform(const AreaInfo &area, const Values &values);
    // The members the user changed ("name", "description", "icon",
    // "calendars") that were changed elsewhere too since `loaded` was read
    // (`onDisk` is the area as halvornd has it now), each to another value.
    static QStringList conflicts(const AreaInfo &loaded, const AreaInfo &onDisk, const Values &values);
    // The area as halvornd's configuration has it now; none when it cannot
    // be read or is gone. Blocks.
    static std::optional<AreaInfo> reread(const QString &areaId);
};
