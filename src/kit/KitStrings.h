#pragma once

#include <QString>

#include <functional>

// User-visible texts of the interface kit, looked up by dotted key with the
// English default beside it. The application installs its string table as the
// lookup at start-up; until then (and in tests) the English default is used.
class KitStrings
{
public:
    using Lookup = std::function<QString(const QString &key, const QString &englishDefault)>;

    static QString text(const QString &key, const QString &englishDefault);
    static void setLookup(Lookup lookup);
};
