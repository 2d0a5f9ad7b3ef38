/*
 * Builds the GTD inbox entry, with its name in the interface language at the time of the call.
 */
#include "home/HomeInboxSource.h"

#include "base/L.h"

HomeInboxSource HomeInboxSource::gtdInbox()
{
    HomeInboxSource source;
    source.id = QStringLiteral("gtd-inbox");
    source.type = Type::GtdInbox;
    source.name = L::text(QStringLiteral("nav.inbox"));
    source.icon = QStringLiteral("tray.fill");
    return source;
}
