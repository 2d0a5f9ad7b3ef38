#pragma once

#include "data/HalvornRequest.h"
#include "data/ProjectItem.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <optional>

// The project records of halvornd's projects list, read straight from the
// reply's bytes. The request asks for the compact form with only the members
// ProjectItem::fromJson reads (the drawer whole, the counts and the health
// among them; no next actions, which the whole rows carry as full task
// objects), and the reply is read with simdjson. A halvornd that does not
// know the compact form answers with the whole objects; those are read as
// ProjectItem::fromJson reads them.
class ProjectListReader
{
public:
    static QStringList fields();
    static HalvornRequest request();
    // The records of one whole reply line; nothing when the reply is not a
    // success carrying a projects list in either form.
    static std::optional<QList<ProjectItem>> read(const QByteArray &reply);
};
