#pragma once

#include "data/GTDReferenceModel.h"

#include <QString>
#include <QUrl>

// What opening a reference does on this system. File URLs are
// percent-decoded before they reach the file system; only http, https and
// mailto links and files that are not executable are handed to the desktop.
// Links made on another system (message://, ical://) cannot be opened here
// and say so.
struct ReferenceOpenTarget {
    QUrl url;        // what to hand to the desktop; empty when nothing opens
    QString refusal; // the line to show instead; empty when there is none

    bool opens() const { return !url.isEmpty(); }
};

class ReferenceOpener
{
public:
    static ReferenceOpenTarget target(const GTDReferenceModel &reference);
    // Hands the target to the desktop; false when there was nothing to open.
    static bool open(const ReferenceOpenTarget &target);
};
