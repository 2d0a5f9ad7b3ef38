#pragma once

#include "bridge/VCard.h"

#include <QList>
#include <QString>

// The vCards under the contacts root: the .vcf files in the root and in each
// of its folders (one folder per address book), in path order. A file that
// holds no readable card is skipped with one log line.
class AddressBook
{
public:
    static QList<VCard> load(const QString &root);
};
