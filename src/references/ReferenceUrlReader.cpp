/*
 * Builds reference drafts from links and files without touching the file system. The public link
 * readers both end in the private fromLink(), which takes the type and title from the scheme and
 * stores the URI it is handed.
 */
#include "references/ReferenceUrlReader.h"

#include "references/ReferenceFileTags.h"

#include <QFileInfo>

ReferenceDraft ReferenceUrlReader::fromLink(const QUrl &url)
{
    return fromLink(url, url.toString(QUrl::FullyEncoded));
}

ReferenceDraft ReferenceUrlReader::fromLinkText(const QString &text)
{
    const QUrl url(text, QUrl::TolerantMode);
    // Plain text can be a valid relative URL, so the scheme is tested as well.
    if (url.isValid() && !url.scheme().isEmpty())
        return fromLink(url);
    // A link Qt does not take (e.g. a message link with an encoded "<"):
    // read by the scheme it starts with, kept as written.
    const QUrl schemeOnly(text.section(QLatin1Char(':'), 0, 0) + QStringLiteral(":x"));
    return fromLink(schemeOnly, text);
}

ReferenceDraft ReferenceUrlReader::fromLink(const QUrl &url, const QString &uri)
{
    ReferenceDraft draft;
    const QString scheme = url.scheme().toLower();
    draft.uri = uri;
    if (scheme == QLatin1String("message")) {
        draft.type = GTDReferenceType::email;
        draft.title = QStringLiteral("Email");
    } else if (scheme == QLatin1String("file")) {
        draft.type = GTDReferenceType::file;
        draft.title = url.fileName(QUrl::FullyDecoded);
    } else if (scheme == QLatin1String("ical")) {
        draft.type = GTDReferenceType::event;
        draft.title = QStringLiteral("Calendar Event");
    } else if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
        draft.type = GTDReferenceType::url;
        const QString host = url.host(QUrl::FullyDecoded);
        // A web link without a host would leave the title empty, so the link itself stands in.
        draft.title = host.isEmpty() ? draft.uri : host;
    } else {
        draft.type = GTDReferenceType::url;
        draft.title = draft.uri;
    }
    return draft;
}

QString ReferenceUrlReader::titleOfFile(const QUrl &fileUrl)
{
    const QString name = fileUrl.fileName(QUrl::FullyDecoded);
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // "a.tar.gz" gives "a.tar". A dot in first place is no extension, so ".bashrc" stays whole.
    return dot > 0 ? name.left(dot) : name;
}

ReferenceDraft ReferenceUrlReader::fromFile(const QUrl &fileUrl)
{
    ReferenceDraft draft;
    draft.type = GTDReferenceType::file;
    draft.title = titleOfFile(fileUrl);
    draft.uri = fileUrl.toString(QUrl::FullyEncoded);
    draft.tags = ReferenceFileTags::forExtension(QFileInfo(fileUrl.fileName(QUrl::FullyDecoded)).suffix());
    return draft;
}
