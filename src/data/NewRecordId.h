#pragma once

#include <QString>

// A fresh random UUID in its canonical upper-case text form: the identity of
// a record built from a reply row that carries no id.
class NewRecordId
{
public:
    static QString make();
};
