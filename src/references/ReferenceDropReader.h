#pragma once

#include "references/DropOutcome.h"
#include "references/DropPayload.h"

// Decides what a drop becomes. Only the first dropped item counts. The order
// in which the forms are tried:
//   1. calendar data (text/calendar), read with libical;
//   2. a file or link list (text/uri-list): a local .ics file is a calendar
//      item, a local .eml file a mail message (titled by its subject), any
//      other local file a file reference tagged by its extension, any other
//      link is read by its scheme;
//   3. a browser link (text/x-moz-url);
//   4. a message dragged out of a mail program (message/rfc822,
//      text/x-moz-message): not readable here, which the outcome says;
//   5. document data without a file (application/..., image/...): the user
//      is asked to save it first;
//   6. plain text: a link when it reads as one with a scheme, else a note.
// The drop test window knows fewer forms (no 5 and 6) and reads calendar
// items, links and messages the simpler way it always has.
class ReferenceDropReader
{
public:
    enum class Variant { Screen, DropTest };

    // Reads local files named by the drop (calendar and mail files), so it
    // is called off the main thread.
    static DropOutcome read(const DropPayload &payload, Variant variant = Variant::Screen);

    // The screen's reading of dropped or typed text (step 6).
    static DropOutcome readText(const QString &text);
    // A calendar object's text as the screen reads it; `fileUrl` (a dropped
    // .ics file) becomes the URI, else the event's UID as "ical://ekevent/".
    static DropOutcome readCalendar(const QByteArray &text, const QString &fileUrl, Variant variant);
};
