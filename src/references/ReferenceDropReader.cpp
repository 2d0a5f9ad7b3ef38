/*
 * Decides what a drop becomes: a ReferenceDraft to create or a message to show. read tries the
 * offered data in a fixed order, calendar, URLs, mail, documents and plain text, and the first
 * that fits ends the search. URLs go on to fromUrl, which opens calendar and mail files for their
 * contents and leaves other files to ReferenceUrlReader. The two variants share this path but
 * differ in titles, tags and how much they accept.
 */
#include "references/ReferenceDropReader.h"

#include "platform/RegularFile.h"

#include "base/L.h"
#include "references/ICalendarReader.h"
#include "references/MailFileReader.h"
#include "references/ReferenceUrlReader.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

namespace {
constexpr int shortResetMs = 2000;
constexpr int longResetMs = 3000;

bool isMailFormat(const QString &format)
{
    return format == QLatin1String("message/rfc822") || format == QLatin1String("text/x-moz-message")
           || format == QLatin1String("application/x-moz-file-promise");
}

// Data of a document that exists only inside the dragging program.
bool isDocumentData(const QString &format)
{
    // Qt's own drag formats also start with application/ but are no document, so they are sorted
    // out first.
    if (format.startsWith(QLatin1String("application/x-qt-")))
        return false;
    for (const char *prefix : {"application/", "image/", "audio/", "video/", "font/", "model/"}) {
        if (format.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

QString suffixOf(const QUrl &url)
{
    return QFileInfo(url.fileName(QUrl::FullyDecoded)).suffix().toLower();
}

DropOutcome fromMailFile(const QUrl &fileUrl, ReferenceDropReader::Variant variant)
{
    const std::optional<MailHeaders> headers = MailFileReader::readFile(fileUrl.toLocalFile());
    // A file that cannot be opened or holds no mail headers is still linked, as an ordinary file.
    if (!headers)
        return DropOutcome::create(ReferenceUrlReader::fromFile(fileUrl));
    ReferenceDraft draft;
    draft.type = GTDReferenceType::email;
    draft.uri = fileUrl.toString(QUrl::FullyEncoded);
    draft.title = headers->subject;
    // Screen leaves an empty subject empty, and ReferenceDropCreator::create later sends it as
    // "Untitled".
    if (variant == ReferenceDropReader::Variant::Screen) {
        if (!headers->senderAddress.isEmpty())
            draft.tags = {headers->senderAddress};
    } else if (draft.title.isEmpty()) {
        // The test window has always put the sender where an empty subject was.
        draft.title = headers->sender;
    } else {
        static const QRegularExpression bracketed(QStringLiteral("<([^>]+)>"));
        const QRegularExpressionMatch match = bracketed.match(headers->sender);
        // captured(0) is the whole match, so the test window's tag keeps its angle brackets, while
        // Screen's tag is the bare address.
        if (match.hasMatch())
            draft.tags = {match.captured(0)};
    }
    return DropOutcome::create(draft);
}

DropOutcome fromUrl(const QUrl &url, ReferenceDropReader::Variant variant)
{
    if (url.isLocalFile()) {
        const QString suffix = suffixOf(url);
        if (suffix == QLatin1String("ics")) {
            QFile file(url.toLocalFile());
            if (!RegularFile::open(file))
                return DropOutcome::show(L::References::dropCalendarUnreadable());
            const QByteArray text = file.read(ICalendarReader::maxFileBytes);
            return ReferenceDropReader::readCalendar(text, url.toString(QUrl::FullyEncoded), variant);
        }
        if (suffix == QLatin1String("eml"))
            return fromMailFile(url, variant);
        return DropOutcome::create(ReferenceUrlReader::fromFile(url));
    }
    if (variant == ReferenceDropReader::Variant::DropTest) {
        ReferenceDraft draft;
        draft.type = GTDReferenceType::url;
        draft.uri = url.toString(QUrl::FullyEncoded);
        // QUrl keeps the scheme in lower case, so these two prefixes are enough. A web link is
        // titled with its host, any other link with the last part of its path.
        const bool web = draft.uri.startsWith(QLatin1String("http://")) || draft.uri.startsWith(QLatin1String("https://"));
        draft.title = web && !url.host().isEmpty() ? url.host() : url.fileName(QUrl::FullyDecoded);
        return DropOutcome::create(draft);
    }
    return DropOutcome::create(ReferenceUrlReader::fromLink(url));
}

// The first entry of a text/uri-list as written (Qt drops entries it cannot
// parse from QMimeData::urls()).
QString firstListedLink(const QByteArray &list)
{
    // Lines starting with # are comments in a uri-list, and trimming removes the carriage return
    // that split leaves at the end.
    for (const QByteArray &line : list.split('\n')) {
        const QString entry = QString::fromUtf8(line).trimmed();
        if (!entry.isEmpty() && !entry.startsWith(QLatin1Char('#')))
            return entry;
    }
    return {};
}

} // namespace

// fileUrl is empty when the calendar data came in the drag itself; the URI is then made from the
// event's UID, or stays empty without one. Screen refuses an event without a summary, while
// DropTest creates a draft even when nothing could be parsed.
DropOutcome ReferenceDropReader::readCalendar(const QByteArray &text, const QString &fileUrl, Variant variant)
{
    if (text.trimmed().isEmpty())
        return DropOutcome::show(L::References::dropCalendarUnreadable());
    const std::optional<ICalendarItem> item = ICalendarReader::read(text);
    ReferenceDraft draft;
    draft.type = GTDReferenceType::event;
    if (variant == Variant::DropTest) {
        draft.title = item && !item->summary.isEmpty() ? item->summary : QStringLiteral("Calendar Event");
        if (!fileUrl.isEmpty())
            draft.uri = fileUrl;
        else if (item && !item->uid.isEmpty())
            draft.uri = QStringLiteral("ical://") + item->uid;
        // The first eight characters are the date: 20250314T090000Z gives 20250314.
        if (item && !item->startValue.isEmpty())
            draft.tags = {item->startValue.left(8)};
        return DropOutcome::create(draft);
    }
    if (!item || item->summary.isEmpty())
        return DropOutcome::show(L::References::dropICalUnparsed());
    draft.title = item->summary;
    if (!fileUrl.isEmpty())
        draft.uri = fileUrl;
    else if (!item->uid.isEmpty())
        draft.uri = QStringLiteral("ical://ekevent/") + item->uid;
    const QString tag = item->startDateTag();
    if (!tag.isEmpty())
        draft.tags = {tag};
    return DropOutcome::create(draft);
}

DropOutcome ReferenceDropReader::readText(const QString &text)
{
    if (text.isEmpty())
        return DropOutcome::show(L::References::dropNoData(), shortResetMs);
    const QString trimmed = text.trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    // QUrl accepts much that is no link, so the text must also be a scheme, a colon and at least
    // one more character, with no white space: "mailto:ann" passes, "Note: buy milk" does not.
    static const QRegularExpression schemeShape(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:\\S+$"));
    if (url.isValid() && !url.scheme().isEmpty() && schemeShape.match(trimmed).hasMatch())
        return DropOutcome::create(ReferenceUrlReader::fromLink(url));
    ReferenceDraft draft;
    draft.type = GTDReferenceType::note;
    // The note keeps the text as dropped; trimming serves the link test only.
    draft.title = text;
    return DropOutcome::create(draft);
}

DropOutcome ReferenceDropReader::read(const DropPayload &payload, Variant variant)
{
    const bool screen = variant == Variant::Screen;
    if (payload.formats.isEmpty()) {
        if (!screen)
            return DropOutcome::show(L::References::dropTestUnsupported());
        return DropOutcome::show(L::References::dropUnrecognized(L::References::dropUnknown()), longResetMs);
    }

    // Calendar data comes before URLs, so a drag that offers both is read as an event.
    if (payload.has(QStringLiteral("text/calendar")))
        return readCalendar(payload.bytes(QStringLiteral("text/calendar")), QString(), variant);

    if (!payload.urls.isEmpty()) {
        // Only the first URL is used; further ones are ignored.
        const QUrl &first = payload.urls.first();
        if (first.isLocalFile() && first.toLocalFile().isEmpty())
            return DropOutcome::show(L::References::dropFileUnreadable());
        if (first.isValid() && !first.isEmpty())
            return fromUrl(first, variant);
    }
    const QString listed = firstListedLink(payload.bytes(QStringLiteral("text/uri-list")));
    if (!listed.isEmpty()) {
        if (variant == Variant::DropTest)
            return fromUrl(QUrl(listed, QUrl::TolerantMode), variant);
        return DropOutcome::create(ReferenceUrlReader::fromLinkText(listed));
    }

    const QUrl moz = payload.mozUrl();
    if (moz.isValid() && !moz.isEmpty() && !moz.scheme().isEmpty())
        return fromUrl(moz, variant);

    // This comes before the document check because application/x-moz-file-promise would match
    // there too and give the other message.
    for (const QString &format : payload.formats) {
        if (isMailFormat(format))
            return DropOutcome::show(L::References::dropMailUnavailable());
    }

    if (!screen)
        return DropOutcome::show(L::References::dropTestUnsupported());

    // Document data wins over text: a drag offering both image/png and text/plain gets the
    // dropSaveFirst message, not a note.
    for (const QString &format : payload.formats) {
        if (isDocumentData(format))
            return DropOutcome::show(L::References::dropSaveFirst(), longResetMs);
    }

    const QString text = payload.plainText();
    if (!text.isEmpty())
        return readText(text);

    // formats has a first entry here, as an empty list returned at the top.
    return DropOutcome::show(L::References::dropUnrecognized(payload.formats.first()), longResetMs);
}
