#include "base/EnglishStrings.h"

#include "base/EnglishStringParts.h"

#include <array>

// Every key of the interface with its English text, the text shown when the
// language is English or the active table has no entry for the key. The
// texts live in parts by area of the interface (EnglishStrings*.cpp), joined
// here in a fixed order.
namespace {
using EnglishStringParts::Entry;

// Taken on first use, so that a lookup made while the program starts finds
// them whatever order the files' statics are made in.
const std::array<std::span<const Entry>, 5> &parts()
{
    static const std::array<std::span<const Entry>, 5> all = {
        EnglishStringParts::common(),  EnglishStringParts::pages(),    EnglishStringParts::projects(),
        EnglishStringParts::capture(), EnglishStringParts::settings(),
    };
    return all;
}

qsizetype entryCount()
{
    qsizetype count = 0;
    for (std::span<const Entry> part : parts())
        count += qsizetype(part.size());
    return count;
}
} // namespace

const QHash<QString, QString> &EnglishStrings::table()
{
    static const QHash<QString, QString> table = [] {
        QHash<QString, QString> t;
        t.reserve(entryCount());
        for (std::span<const Entry> part : parts()) {
            for (const Entry &e : part)
                t.insert(QString::fromUtf8(e.key), QString::fromUtf8(e.text));
        }
        return t;
    }();
    return table;
}

QStringList EnglishStrings::keys()
{
    QStringList keys;
    keys.reserve(entryCount());
    for (std::span<const Entry> part : parts()) {
        for (const Entry &e : part)
            keys.append(QString::fromUtf8(e.key));
    }
    return keys;
}

QString EnglishStrings::text(const QString &key)
{
    return table().value(key);
}

bool EnglishStrings::contains(const QString &key)
{
    return table().contains(key);
}
