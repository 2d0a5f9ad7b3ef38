/*
 * Routes text requests through one replaceable, process-wide lookup function, which later calls
 * use as soon as it is set.
 */
#include "kit/KitStrings.h"

namespace {

KitStrings::Lookup &installedLookup()
{
    // Created empty on first use, so it is ready even for callers that run during static
    // initialisation.
    static KitStrings::Lookup lookup;
    return lookup;
}

} // namespace

QString KitStrings::text(const QString &key, const QString &englishDefault)
{
    const Lookup &lookup = installedLookup();
    return lookup ? lookup(key, englishDefault) : englishDefault;
}

void KitStrings::setLookup(Lookup lookup)
{
    // Passing an empty function brings the English defaults back.
    installedLookup() = std::move(lookup);
}
