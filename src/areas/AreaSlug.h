#pragma once

#include <QString>

// The area id for an area name: lower case, each space a hyphen, and only
// letters, marks, digits and hyphens kept (runs of hyphens stay as they are).
class AreaSlug
{
public:
    static QString slugify(const QString &name);
};
