#pragma once

#include <QString>
#include <QStringList>

// The tag a dropped file gets from its extension ("pdf", "document",
// "image"...), compared in lower case; an extension in no row gives none.
class ReferenceFileTags
{
public:
    static QStringList forExtension(const QString &extension);
};
