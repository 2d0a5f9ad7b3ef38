#pragma once

#include "data/GTDReferenceModel.h"

#include <QColor>
#include <QString>

// How a reference type is drawn in the rows and the link-to-task sheet: its
// symbol and colour, and its name in the type menu.
class ReferenceTypeStyle
{
public:
    static QString symbol(GTDReferenceType type);
    static QColor color(GTDReferenceType type);
    static QString menuTitle(GTDReferenceType type);
    static QString menuSymbol(GTDReferenceType type);
    static const QList<GTDReferenceType> &allTypes();
};
