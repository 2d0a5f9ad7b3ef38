/*
 * Makes random UUIDs as upper-case text without braces.
 */
#include "data/NewRecordId.h"

#include <QUuid>

QString NewRecordId::make()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}
