#pragma once

#include <QString>
#include <QStringView>

// The one rule for yes/no texts: flag properties in org files (FOCUS,
// EVERGREEN, ONGOING, BROKEN, ARCHIVED, ENABLED) and flag parameters of
// requests. Case and surrounding blanks do not matter.
class FlagValue
{
public:
    static bool isTrue(QStringView text)
    {
        const QString v = text.trimmed().toString().toLower();
        return v == u"t" || v == u"true" || v == u"yes" || v == u"1" || v == u"on";
    }
    // Only the explicit no-words (and the empty text): anything else, an
    // unknown word included, is neither.
    static bool isFalse(QStringView text)
    {
        const QString v = text.trimmed().toString().toLower();
        return v.isEmpty() || v == u"nil" || v == u"false" || v == u"no" || v == u"0" || v == u"off";
    }
};
