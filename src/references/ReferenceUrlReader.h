#pragma once

#include "references/ReferenceDraft.h"

#include <QUrl>

// How a dropped link or file becomes a reference.
class ReferenceUrlReader
{
public:
    // A link by its scheme: message → e-mail "Email", file → file titled by
    // its last path component, ical → event "Calendar Event", http(s) → web
    // link titled by its host, anything else → web link titled by itself.
    // The URI is always the link as given. No tags.
    static ReferenceDraft fromLink(const QUrl &url);
    // The same for the text of a link, also one that QUrl refuses.
    static ReferenceDraft fromLinkText(const QString &text);
    // A local file: titled by its name without the last extension, the file
    // URL as URI, tagged by its extension.
    static ReferenceDraft fromFile(const QUrl &fileUrl);
    // The file name of a file URL without its last extension, decoded.
    static QString titleOfFile(const QUrl &fileUrl);

private:
    static ReferenceDraft fromLink(const QUrl &url, const QString &uri);
};
