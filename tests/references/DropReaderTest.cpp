/*
 * Feeds hand-built drop payloads to the drop reader and checks what comes back: either a draft
 * reference with type, title, URI and tags, or a message with a reset delay. Small builders make
 * the payloads, some through QMimeData and some straight from raw bytes, and a fixture supplies
 * real files in a temporary directory for drops that name a file. Two tests run tables of cases
 * through the default reading, one for drops that give a draft and one for drops that don't. The
 * last test runs similar payloads through the DropTest variant, whose titles, URIs and tags follow
 * other rules.
 */
#include "base/L.h"
#include "references/DropPayload.h"
#include "references/ReferenceDropReader.h"

#include <QDir>
#include <QFile>
#include <QMimeData>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace DropReaderTestFile {

// Gives the code units in the machine's own byte order, with no byte order mark and no terminator.
// QString::size() counts 16-bit units, so two bytes each is right even for surrogate pairs: "ab"
// gives 4 bytes. The QByteArray copies them, so the result outlives the text.
QByteArray utf16(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// Fills the payload directly, so bytes reach the reader exactly as written, without QMimeData
// parsing or re-encoding them. The formats keep the order of the entries.
DropPayload withData(const QList<std::pair<QString, QByteArray>> &entries)
{
    DropPayload payload;
    for (const auto &[format, bytes] : entries) {
        payload.formats.append(format);
        payload.data.insert(format, bytes);
    }
    return payload;
}

// Goes through QMimeData so that the formats and bytes are those Qt itself offers for a list of
// URLs. The mime object dies on return, so the payload must not point into it.
DropPayload withUrls(const QList<QUrl> &urls)
{
    QMimeData mime;
    mime.setUrls(urls);
    return DropPayload::fromMimeData(&mime);
}

// Same route as withUrls, for text set the way Qt sets it.
DropPayload withText(const QString &text)
{
    QMimeData mime;
    mime.setText(text);
    return DropPayload::fromMimeData(&mime);
}

// A calendar text as calendar programs write it: CRLF line ends, a SUMMARY
// folded over two lines, a DTSTART with a time-zone parameter.
const QByteArray foldedEvent = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Test//EN\r\nBEGIN:VEVENT\r\n"
                               "UID:evt-42@example.org\r\nDTSTAMP:20240220T120000Z\r\n"
                               "DTSTART;TZID=Europe/Copenhagen:20240301T093000\r\n"
                               "DTEND;TZID=Europe/Copenhagen:20240301T103000\r\n"
                               "SUMMARY:Quarterly review with the\r\n  insurance broker\\, Aarhus\r\n"
                               "END:VEVENT\r\nEND:VCALENDAR\r\n";
// Shared by two tests with opposite outcomes: the default reading refuses it for want of a
// summary, the DropTest variant makes a draft from it. The start is a bare date and the lines end
// in LF alone.
const QByteArray eventWithoutSummary = "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nUID:x1\n"
                                       "DTSTART;VALUE=DATE:20240301\nEND:VEVENT\nEND:VCALENDAR\n";
// The last line has no line break, so the final END must be accepted at the end of the data.
const QByteArray eventWithoutUid = "BEGIN:VCALENDAR\nVERSION:2.0\nBEGIN:VEVENT\nSUMMARY:Dentist\n"
                                   "DTSTART:20240512T080000Z\nEND:VEVENT\nEND:VCALENDAR";
// A saved message whose subject is encoded (RFC 2047) and whose sender has
// a display name.
const QByteArray encodedMail = "From: =?UTF-8?Q?S=C3=B8ren_Kj=C3=A6r?= <soren@example.dk>\r\n"
                               "To: me@example.org\r\n"
                               "Subject: =?UTF-8?B?S8O4YmVrb250cmFrdCDigJMgdXBkYXRl?=\r\n"
                               "Message-ID: <m-1@example.dk>\r\nDate: Fri, 1 Mar 2024 09:30:00 +0100\r\n"
                               "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nHej\r\n";
// Without a subject, the sender is the only header left that can serve as a title.
const QByteArray mailWithoutSubject = "From: Ann Smith <ann@example.org>\r\nMessage-ID: <m-2@example.org>\r\n"
                                      "Date: Fri, 1 Mar 2024 09:30:00 +0100\r\n\r\nbody\r\n";

// googletest builds a new fixture for each test, so each one starts with an empty directory, which
// is removed with the fixture.
class DropReader : public ::testing::Test
{
public:
    // A fatal failure here keeps the test body from running without a directory.
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Writes the file and returns its local URL. The QFile closes when it goes out of scope, so
    // the content is on disk before a reader opens it. The open is checked with EXPECT because
    // ASSERT can't be used in a function that returns a value.
    QUrl file(const QString &name, const QByteArray &bytes = "content")
    {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return QUrl::fromLocalFile(path);
    }
    QTemporaryDir dir;
};

// The payload and the expected URI are functions because both may depend on the fixture's
// temporary path, and because a case's files should be made only when its turn comes.
struct DraftCase {
    const char *name;
    std::function<DropPayload(DropReader &)> payload;
    GTDReferenceType type;
    QString title;
    std::function<QString(DropReader &)> uri;
    QStringList tags;
};

TEST_F(DropReader, PayloadsBecomeReferencesOfTheirKind)
{
    // The inner lambda runs long after this call has returned, so it holds its own copy of the
    // name.
    const auto fileUri = [](const QString &name) {
        return [name](DropReader &t) { return QUrl::fromLocalFile(t.dir.filePath(name)).toString(QUrl::FullyEncoded); };
    };
    const auto fixed = [](const QString &uri) { return [uri](DropReader &) { return uri; }; };
    // The folded summary shows two rules at once. Unfolding drops the CRLF and one blank, so the
    // second blank of the continuation line remains and gives "the insurance"; the escaped "\,"
    // becomes a plain comma. The start 20240301T093000 becomes the tag 2024-03-01.
    const QList<DraftCase> cases = {
        {"file manager: a PDF with dots in its name",
         [](DropReader &t) { return withUrls({t.file(QStringLiteral("Report.Final.PDF"))}); }, GTDReferenceType::file,
         QStringLiteral("Report.Final"), fileUri(QStringLiteral("Report.Final.PDF")), {QStringLiteral("pdf")}},
        {"file manager: spaces and non-ASCII letters in the name",
         [](DropReader &t) { return withUrls({t.file(QStringLiteral("Møde referat 2024.docx"))}); },
         GTDReferenceType::file, QStringLiteral("Møde referat 2024"),
         [](DropReader &t) {
             // Spelled out by hand as a check on the encoding itself: "ø" is the UTF-8 bytes C3
             // B8, hence %C3%B8, and a blank is %20. Slashes in the directory stay unencoded.
             return QStringLiteral("file://") + QString::fromUtf8(QUrl::toPercentEncoding(t.dir.path(), "/"))
                    + QStringLiteral("/M%C3%B8de%20referat%202024.docx");
         },
         {QStringLiteral("document")}},
        {"file manager: no extension, no tag", [](DropReader &t) { return withUrls({t.file(QStringLiteral("README"))}); },
         GTDReferenceType::file, QStringLiteral("README"), fileUri(QStringLiteral("README")), {}},
        {"file manager: an extension in no row, no tag",
         [](DropReader &t) { return withUrls({t.file(QStringLiteral("backup.xyz"))}); }, GTDReferenceType::file,
         QStringLiteral("backup"), fileUri(QStringLiteral("backup.xyz")), {}},
        {"file manager: several files, the first counts",
         [](DropReader &t) {
             // Only photo.JPG may show in the draft; its upper-case extension still gives the tag
             // "image".
             return withUrls({t.file(QStringLiteral("photo.JPG")), t.file(QStringLiteral("notes.md"))});
         },
         GTDReferenceType::file, QStringLiteral("photo"), fileUri(QStringLiteral("photo.JPG")), {QStringLiteral("image")}},
        {"browser: uri-list link titled by its host",
         [](DropReader &) { return withUrls({QUrl(QStringLiteral("https://www.example.org/docs/a?b=1"))}); },
         GTDReferenceType::url, QStringLiteral("www.example.org"), fixed(QStringLiteral("https://www.example.org/docs/a?b=1")),
         {}},
        {"browser: x-moz-url in UTF-16",
         [](DropReader &) {
             // The data holds the address, a line break and the page title. The draft is still
             // titled by the host, not by "Debian News".
             return withData({{QStringLiteral("text/x-moz-url"),
                               utf16(QStringLiteral("https://www.debian.org/News/\nDebian News"))}});
         },
         GTDReferenceType::url, QStringLiteral("www.debian.org"), fixed(QStringLiteral("https://www.debian.org/News/")), {}},
        {"a mailto link is a web link titled by itself",
         [](DropReader &) { return withUrls({QUrl(QStringLiteral("mailto:ann@example.org"))}); }, GTDReferenceType::url,
         QStringLiteral("mailto:ann@example.org"), fixed(QStringLiteral("mailto:ann@example.org")), {}},
        {"a message link is an e-mail",
         [](DropReader &) {
             // Raw bytes keep the %3C and %3E as they are, and the expected URI has them unchanged
             // but without the line end.
             return withData({{QStringLiteral("text/uri-list"), QByteArray("message://%3Cabc@example.org%3E\r\n")}});
         },
         GTDReferenceType::email, QStringLiteral("Email"), fixed(QStringLiteral("message://%3Cabc@example.org%3E")), {}},
        {"text/calendar: folded summary, zone parameter, uid",
         [](DropReader &) { return withData({{QStringLiteral("text/calendar"), foldedEvent}}); }, GTDReferenceType::event,
         QStringLiteral("Quarterly review with the insurance broker, Aarhus"),
         fixed(QStringLiteral("ical://ekevent/evt-42@example.org")), {QStringLiteral("2024-03-01")}},
        {"text/calendar without a UID has no URI",
         [](DropReader &) { return withData({{QStringLiteral("text/calendar"), eventWithoutUid}}); },
         GTDReferenceType::event, QStringLiteral("Dentist"), fixed(QString()), {QStringLiteral("2024-05-12")}},
        {"a dropped .ics file is a calendar item with the file as URI",
         [](DropReader &t) { return withUrls({t.file(QStringLiteral("review meeting.ics"), foldedEvent)}); },
         GTDReferenceType::event, QStringLiteral("Quarterly review with the insurance broker, Aarhus"),
         fileUri(QStringLiteral("review meeting.ics")), {QStringLiteral("2024-03-01")}},
        {"a dropped .eml file: decoded subject, sender's address as tag",
         [](DropReader &t) { return withUrls({t.file(QStringLiteral("kontrakt.eml"), encodedMail)}); },
         GTDReferenceType::email, QStringLiteral("Købekontrakt – update"), fileUri(QStringLiteral("kontrakt.eml")),
         {QStringLiteral("soren@example.dk")}},
        {"plain text of two words is a note", [](DropReader &) { return withText(QStringLiteral("two words")); },
         GTDReferenceType::note, QStringLiteral("two words"), fixed(QString()), {}},
        {"plain text that is a link with blanks around it",
         [](DropReader &) { return withText(QStringLiteral("  https://example.org/handbook \n")); },
         GTDReferenceType::url, QStringLiteral("example.org"), fixed(QStringLiteral("https://example.org/handbook")), {}},
        {"plain text with a colon but no link stays a note",
         [](DropReader &) { return withText(QStringLiteral("Note: call the bank")); }, GTDReferenceType::note,
         QStringLiteral("Note: call the bank"), fixed(QString()), {}},
    };
    for (const DraftCase &c : cases) {
        SCOPED_TRACE(c.name);
        const DropOutcome outcome = ReferenceDropReader::read(c.payload(*this));
        // Stops at the first case without a draft, since the checks below dereference it; the
        // trace names the case and the message says what the reader answered.
        ASSERT_TRUE(outcome.draft.has_value()) << outcome.message.toStdString();
        EXPECT_EQ(outcome.draft->type, c.type);
        EXPECT_EQ(outcome.draft->title, c.title);
        EXPECT_EQ(outcome.draft->uri, c.uri(*this));
        EXPECT_EQ(outcome.draft->tags, c.tags);
    }
}

// Data of a known calendar or mail kind that can't be used has a delay of 0; a document without
// its file, an unknown form and an empty drop have 3000.
TEST_F(DropReader, DropsThatMakeNoReferenceSaySo)
{
    struct MessageCase {
        const char *name;
        DropPayload payload;
        QString message;
        int resetAfterMs;
    };
    // No test writes gone.ics, so opening it fails. These payloads are plain values, built before
    // the loop starts.
    const QList<MessageCase> cases = {
        {"calendar data without a summary", withData({{QStringLiteral("text/calendar"), eventWithoutSummary}}),
         L::References::dropICalUnparsed(), 0},
        {"calendar data that is not iCalendar", withData({{QStringLiteral("text/calendar"), "hello"}}),
         L::References::dropICalUnparsed(), 0},
        {"an .ics file that cannot be read", withUrls({QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.ics")))}),
         L::References::dropCalendarUnreadable(), 0},
        {"a message dragged out of a mail program", withData({{QStringLiteral("message/rfc822"), encodedMail}}),
         L::References::dropMailUnavailable(), 0},
        {"document data without a file", withData({{QStringLiteral("application/pdf"), "%PDF-1.4"}}),
         L::References::dropSaveFirst(), 3000},
        {"an unknown form", withData({{QStringLiteral("x-custom/thing"), "?"}}),
         L::References::dropUnrecognized(QStringLiteral("x-custom/thing")), 3000},
        {"nothing at all", DropPayload{}, L::References::dropUnrecognized(L::References::dropUnknown()), 3000},
    };
    for (const MessageCase &c : cases) {
        SCOPED_TRACE(c.name);
        const DropOutcome outcome = ReferenceDropReader::read(c.payload);
        EXPECT_FALSE(outcome.draft.has_value());
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.resetAfterMs, c.resetAfterMs);
    }
}

TEST_F(DropReader, TextPlainIsTextEvenBesideOtherForms)
{
    // Browsers and editors offer text/plain with a charset; it is text, never
    // document data.
    const DropOutcome outcome = ReferenceDropReader::read(
        withData({{QStringLiteral("text/plain;charset=utf-8"), QByteArray("Søndag: husk nøglen")}}));
    // The colon after "Søndag" must not make a link of it, and the bytes must be decoded as UTF-8
    // for the title to match.
    ASSERT_TRUE(outcome.draft.has_value());
    EXPECT_EQ(outcome.draft->type, GTDReferenceType::note);
    EXPECT_EQ(outcome.draft->title, QStringLiteral("Søndag: husk nøglen"));
}

TEST_F(DropReader, TheDropTestWindowKnowsFewerFormsAndReadsThemItsOwnWay)
{
    using V = ReferenceDropReader::Variant;
    // The default reading turns two plain words into a note; this variant refuses them.
    const DropOutcome text = ReferenceDropReader::read(withText(QStringLiteral("plain words")), V::DropTest);
    EXPECT_FALSE(text.draft.has_value());
    EXPECT_EQ(text.message, L::References::dropTestUnsupported());
    EXPECT_EQ(text.resetAfterMs, 0);

    const DropOutcome data = ReferenceDropReader::read(withData({{QStringLiteral("application/pdf"), "x"}}), V::DropTest);
    EXPECT_EQ(data.message, L::References::dropTestUnsupported());

    // The same event the default reading refuses gets a stock title here. The URI lacks the
    // "ekevent/" part, and the tag keeps the raw 20240301 without dashes.
    const DropOutcome event =
        ReferenceDropReader::read(withData({{QStringLiteral("text/calendar"), eventWithoutSummary}}), V::DropTest);
    ASSERT_TRUE(event.draft.has_value());
    EXPECT_EQ(event.draft->title, QStringLiteral("Calendar Event"));
    EXPECT_EQ(event.draft->uri, QStringLiteral("ical://x1"));
    EXPECT_EQ(event.draft->tags, QStringList{QStringLiteral("20240301")});

    // Titled by the last part of the path, where the default reading uses the host.
    const DropOutcome link =
        ReferenceDropReader::read(withUrls({QUrl(QStringLiteral("ftp://files.example.org/pub/list.txt"))}), V::DropTest);
    ASSERT_TRUE(link.draft.has_value());
    EXPECT_EQ(link.draft->type, GTDReferenceType::url);
    EXPECT_EQ(link.draft->title, QStringLiteral("list.txt"));

    const DropOutcome pdf = ReferenceDropReader::read(withUrls({file(QStringLiteral("Budget.pdf"))}), V::DropTest);
    ASSERT_TRUE(pdf.draft.has_value());
    EXPECT_EQ(pdf.draft->title, QStringLiteral("Budget"));
    EXPECT_EQ(pdf.draft->tags, QStringList{QStringLiteral("pdf")});

    // The tag keeps the angle brackets that the default reading strips from the same mail.
    const DropOutcome named = ReferenceDropReader::read(withUrls({file(QStringLiteral("k.eml"), encodedMail)}), V::DropTest);
    ASSERT_TRUE(named.draft.has_value());
    EXPECT_EQ(named.draft->tags, QStringList{QStringLiteral("<soren@example.dk>")});

    // The whole From value moves into the title, and then no sender tag is made.
    const DropOutcome noSubject =
        ReferenceDropReader::read(withUrls({file(QStringLiteral("n.eml"), mailWithoutSubject)}), V::DropTest);
    ASSERT_TRUE(noSubject.draft.has_value());
    EXPECT_EQ(noSubject.draft->title, QStringLiteral("Ann Smith <ann@example.org>"));
    EXPECT_TRUE(noSubject.draft->tags.isEmpty());
}

} // namespace DropReaderTestFile
