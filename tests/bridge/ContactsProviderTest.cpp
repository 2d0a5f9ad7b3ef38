/*
 * Checks how vCard files in a temporary home are parsed, matched against queries and answered as
 * contact replies. Provider cases write cards, send a command through call(), and unwrap the
 * answer with data() and names(); the remaining cases drive the parser, the matcher or the address
 * book loader directly. The fixture's four files hold five cards: four contacts and one group. The
 * two descriptor cases lower a limit that holds for the whole process, so they put it back before
 * judging the results.
 */
#include "platform/ParamReader.h"
#include "bridge/AddressBook.h"
#include "bridge/ContactsProvider.h"
#include "bridge/NameMatcher.h"
#include "bridge/VCardReader.h"
#include "support/TempHome.h"
#include "support/QtPrinters.h"
#include "support/DescriptorSlots.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <iostream>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

// A namespace of its own: test files are compiled together in batches.
namespace contacts_provider_test {

namespace {
// Relative to the temporary home. The closing slash lets a test append a file path directly.
const QString kRoot = QStringLiteral(".local/share/halvorn/contacts/");

// Empty params go in as nullopt, so call("get") tests a command sent with no parameters at all.
// The provider is built anew for each call, so files written between two calls need no reload step
// here.
BridgeResponse call(const QString &cmd, const QJsonObject &params = {})
{
    // A refused parameter is answered as the router answers it.
    try {
        return ContactsProvider().handle(cmd, params.isEmpty() ? std::nullopt : std::optional<QJsonObject>(params));
    } catch (const ParamReader::Refusal &refusal) {
        return BridgeResponse::failure(QStringLiteral("contacts"), QString::fromStdString(refusal.what()));
    }
}

// Reports a failed reply without ending the test, then goes on with an empty object, so later
// lookups give empty values. Where an error is the expected answer, read call(...).error instead.
QJsonObject data(const BridgeResponse &response)
{
    EXPECT_TRUE(response.success) << (response.error ? qPrintable(*response.error) : "");
    return response.data.value_or(QJsonValue()).toObject();
}

// Keeps the order of the reply, so comparing with a list checks the order too. A contact without a
// full name still counts, as an empty string.
QStringList names(const QJsonObject &reply)
{
    QStringList result;
    for (const QJsonValue &contact : reply.value("contacts").toArray())
        result.append(contact.toObject().value("full_name").toString());
    return result;
}

// An Apple-style vCard 3.0: CRLF, a folded note, a grouped custom label.
const QByteArray kJose =
    "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Apple Inc.//macOS 14.0//EN\r\nUID:jose-1\r\n"
    "N:\xC3\x81lvarez;Jos\xC3\xA9;Mar\xC3\xAD" "a;;\r\nFN:Jos\xC3\xA9 \xC3\x81lvarez\r\n"
    "ORG:Acme\\, Inc.;R&D\r\nTITLE:Engineer\r\n"
    "item1.EMAIL;type=INTERNET;type=pref:jose@example.org\r\nitem1.X-ABLabel:_$!<Other>!$_\r\n"
    "EMAIL;TYPE=WORK:j.alvarez@acme.example\r\n"
    "TEL;TYPE=CELL;TYPE=VOICE:+45 12 34 56 78\r\nitem2.TEL:555\r\nitem2.X-ABLabel:Boat\r\n"
    "NOTE:First line\\nsecond\r\n  line\r\n"
    "ADR;TYPE=HOME:;;Main St. 1;Springfield;;12345;Denmark\r\n"
    "URL;TYPE=\"work,home\":https://acme.example/jose\r\n"
    "BDAY:1980-05-17\r\nPHOTO;ENCODING=b;TYPE=JPEG:AAAA\r\nEND:VCARD\r\n";

// vCard 4.0 with LF line ends, two cards in one file.
const QByteArray kTwo =
    "BEGIN:VCARD\nVERSION:4.0\nUID:urn:uuid:anna\nN:Smith;Anna;;;\nNICKNAME:Annie,Ann\nEMAIL:anna@example.org\nEND:VCARD\n"
    "BEGIN:VCARD\nVERSION:4.0\nUID:org-1\nFN:Zeta Corp\nORG:Zeta Corp\nEND:VCARD\n";

// Must show up under "groups" and not among the contacts, yet AddressBook::load counts it as a
// card.
const QByteArray kGroup =
    "BEGIN:VCARD\nVERSION:4.0\nKIND:group\nUID:g1\nFN:Family\nMEMBER:urn:uuid:anna\nEND:VCARD\n";

class ContactsProviderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        home.writeFile(kRoot + "default/jose.vcf", kJose);
        home.writeFile(kRoot + "default/two.vcf", kTwo);
        home.writeFile(kRoot + "family.vcf", kGroup);
        // The file starts with a UTF-8 byte order mark, which must not hide the BEGIN line. The
        // literal is split after \xBF because the B of BEGIN would otherwise be read as a further
        // hex digit.
        home.writeFile(kRoot + "default/bob.vcf", "\xEF\xBB\xBF" "BEGIN:VCARD\nVERSION:3.0\nUID:bob\nFN:Bob\nN:;Bob;;;\nEND:VCARD\n");
    }
    TempHome home;
};
}

TEST(VCardReaderTest, UnfoldsUnescapesAndKeepsGroupsAndParameters)
{
    QString error;
    const QList<VCard> cards = VCardReader::parse(kJose, "jose", &error);
    ASSERT_EQ(cards.size(), 1);
    const VCard &card = cards.first();
    // Unfolding removes the line break and one space. The card folds with two, so the second stays
    // as the gap in "second line". The escaped \n becomes a real line break.
    EXPECT_EQ(card.first("NOTE")->text(), "First line\nsecond line");
    // Only the bare semicolon splits components; the escaped comma stays inside the first.
    EXPECT_EQ(card.first("ORG")->components(), (QStringList{"Acme, Inc.", "R&D"}));
    EXPECT_EQ(card.first("EMAIL")->group, "item1");
    // Repeated TYPE parameters are gathered in the order written, in lower case.
    EXPECT_EQ(card.first("EMAIL")->types(), (QStringList{"internet", "pref"}));
    EXPECT_EQ(card.first("URL")->text(), "https://acme.example/jose");
    // The quotes make "work,home" a single value, so its comma must not split it.
    EXPECT_EQ(card.first("URL")->types(), (QStringList{"work,home"}));
    // The card writes X-ABLabel and the lookup uses capitals. The group picks Boat rather than the
    // label of item1.
    EXPECT_EQ(card.inGroup("item2", "X-ABLABEL")->text(), "Boat");
}

TEST(VCardReaderTest, ToleratesOldAndOddInput)
{
    QString error;
    // Lone CR ends the lines here, except after "J=", where the quoted-printable soft break is
    // followed by CR LF: "J" and "ens" must join to "Jens". The line without a colon is to be
    // passed over without losing the card.
    const QByteArray v21 = "BEGIN:VCARD\rVERSION:2.1\rN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:M=C3=BCller;J=\r\nens\r"
                           "TEL;HOME;VOICE:123\rgarbage line without colon\rEND:VCARD\r";
    const QList<VCard> cards = VCardReader::parse(v21, "x", &error);
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards.first().first("N")->components(), (QStringList{QString::fromUtf8("M\xC3\xBCller"), "Jens"}));
    // vCard 2.1 may write types bare, without TYPE=, and they must come out like named ones.
    EXPECT_EQ(cards.first().first("TEL")->types(), (QStringList{"home", "voice"}));

    // No card at all, a card that is not closed, and no bytes: each must give an empty list
    // together with a reason.
    for (const QByteArray &bad : {QByteArray("just text"), QByteArray("BEGIN:VCARD\nFN:x\n"), QByteArray()}) {
        // Cleared on each turn, so a message left by the previous input cannot satisfy the check
        // below.
        error.clear();
        EXPECT_TRUE(VCardReader::parse(bad, "x", &error).isEmpty());
        EXPECT_FALSE(error.isEmpty());
    }
}

// A fold may split a UTF-8 character; a card in an 8-bit charset is read
// in that charset, named or not.
TEST(VCardReaderTest, DecodesSplitCharactersAndOtherCharsets)
{
    QString error;
    // The fold falls between C3 and A9, the two bytes of é. Lines must therefore be joined as
    // bytes before they are decoded; decoding each line by itself would spoil both halves.
    const QByteArray split = "BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Jos\xC3\r\n \xA9 \xC3\x81lvare\r\n z\r\nEND:VCARD\r\n";
    const QList<VCard> joined = VCardReader::parse(split, "x", &error);
    ASSERT_EQ(joined.size(), 1);
    EXPECT_EQ(joined.first().first("FN")->text(), QString::fromUtf8("Jos\xC3\xA9 \xC3\x81lvarez"));

    // N names its charset. FN names none, but its F8 byte is not valid UTF-8, so it must be read
    // as 8-bit text as well. In windows-1252 the byte 80 is the euro sign, which tells that
    // charset apart from ISO-8859-1.
    const QByteArray latin = "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=ISO-8859-1:M\xFCller;J\xF8rgen\r\n"
                             "FN:J\xF8rgen M\xFCller\r\nNOTE;CHARSET=windows-1252:\x80 5\r\nEND:VCARD\r\n";
    const QList<VCard> cards = VCardReader::parse(latin, "x", &error);
    ASSERT_EQ(cards.size(), 1);
    EXPECT_EQ(cards.first().first("N")->components(),
              (QStringList{QString::fromUtf8("M\xC3\xBCller"), QString::fromUtf8("J\xC3\xB8rgen")}));
    EXPECT_EQ(cards.first().first("FN")->text(), QString::fromUtf8("J\xC3\xB8rgen M\xC3\xBCller"));
    EXPECT_EQ(cards.first().first("NOTE")->text(), QString::fromUtf8("\xE2\x82\xAC 5"));

    const QString utf16Text = QStringLiteral("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Zo\u00EB\r\nEND:VCARD\r\n");
    // FF FE is the little-endian byte order mark. The text appended next is in the byte order of
    // the host, so the two agree on a little-endian machine.
    QByteArray utf16("\xFF\xFE");
    // size() counts 16-bit units, hence twice as many bytes.
    utf16.append(reinterpret_cast<const char *>(utf16Text.utf16()), utf16Text.size() * 2);
    const QList<VCard> wide = VCardReader::parse(utf16, "x", &error);
    ASSERT_EQ(wide.size(), 1);
    EXPECT_EQ(wide.first().first("FN")->text(), QString::fromUtf8("Zo\xC3\xAB"));
}

TEST(NameMatcherTest, WordPrefixesIgnoringCaseAndAccents)
{
    // The words to match are spread over several fields, one of them empty, as for a contact that
    // lacks a value.
    const QStringList jose{QString::fromUtf8("José"), QString::fromUtf8("María"), QString::fromUtf8("Álvarez"), "",
                           "Acme, Inc."};
    // Every word of the query must begin some word of some field. "jose alvarez" finds its words
    // in two fields, "jose smith" fails on its second word, and "lvarez" fails because it starts
    // inside a word. A blank query matches nothing instead of everything.
    const struct { const char *query; bool match; } cases[] = {
        {"jose", true}, {"JOS", true}, {"alv", true}, {"jose alvarez", true}, {"maria", true},
        {"acme", true}, {"\xC3\xA1lvarez", true}, {"lvarez", false}, {"jose smith", false}, {"  ", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(NameMatcher(QString::fromUtf8(c.query)).matches(jose), c.match) << c.query;
}

TEST_F(ContactsProviderTest, SearchMatchesWordPrefixesAndHonoursLimit)
{
    QJsonObject reply = data(call("search", {{"query", "ALV"}}));
    EXPECT_EQ(names(reply), (QStringList{QString::fromUtf8("José Álvarez")}));
    EXPECT_EQ(reply.value("query").toString(), "ALV");
    const QJsonObject jose = reply.value("contacts").toArray().at(0).toObject();
    EXPECT_EQ(jose.value("primary_email").toString(), "jose@example.org");
    // The first label comes from the X-ABLabel of group item1, with its _$!< >!$_ wrapping removed
    // and in lower case; it wins over the INTERNET and pref types. The second has no such label
    // and takes its TYPE.
    EXPECT_EQ(jose.value("emails").toArray(),
              (QJsonArray{QJsonObject{{"label", "other"}, {"value", "jose@example.org"}},
                          QJsonObject{{"label", "work"}, {"value", "j.alvarez@acme.example"}}}));
    // A custom label without the wrapping keeps its capital letter.
    EXPECT_EQ(jose.value("phones").toArray().at(1).toObject(), (QJsonObject{{"label", "Boat"}, {"value", "555"}}));
    EXPECT_EQ(jose.value("primary_phone").toString(), "+45 12 34 56 78");
    EXPECT_TRUE(jose.value("has_image").toBool());
    EXPECT_EQ(jose.value("organization").toString(), "Acme, Inc.");
    EXPECT_FALSE(jose.contains("job_title")); // full form only

    // Found by nickname. The card has no FN, so the name shown is put together from N.
    EXPECT_EQ(names(data(call("search", {{"query", "annie"}}))), (QStringList{"Anna Smith"}));
    // A limit of 0 is taken literally by "search", unlike "all", which still gives one contact.
    EXPECT_EQ(data(call("search", {{"query", "a"}, {"limit", 0}})).value("count").toInt(), 0);
    // Two contacts have a word starting with "a": José through Álvarez and Acme, and Anna. Bob and
    // Zeta Corp have none.
    EXPECT_EQ(data(call("search", {{"query", "a"}, {"limit", 50}})).value("count").toInt(), 2);
    for (const QJsonObject &params : {QJsonObject{}, QJsonObject{{"query", ""}}})
        EXPECT_EQ(call("search", params).error.value_or(""), "query parameter required");
    // A query of the wrong type gets a message of its own and is not treated as a missing one.
    EXPECT_EQ(call("search", {{"query", 4}}).error.value_or(""), "Invalid parameter: query must be a text");
}

TEST_F(ContactsProviderTest, GetGivesTheFullRecord)
{
    const QJsonObject jose = data(call("get", {{"id", "jose-1"}}));
    EXPECT_EQ(jose.value("middle_name").toString(), QString::fromUtf8("María"));
    EXPECT_EQ(jose.value("job_title").toString(), "Engineer");
    // The second component of ORG.
    EXPECT_EQ(jose.value("department").toString(), "R&D");
    EXPECT_EQ(jose.value("notes").toString(), "First line\nsecond line");
    EXPECT_EQ(jose.value("birthday").toString(), "1980-05-17");
    EXPECT_EQ(jose.value("urls").toArray().at(0).toObject().value("value").toString(), "https://acme.example/jose");
    // ADR holds seven components, and the first two are empty in this card, so the street is the
    // third. The empty region is still reported, as an empty state.
    EXPECT_EQ(jose.value("addresses").toArray().at(0).toObject(),
              (QJsonObject{{"label", "home"}, {"street", "Main St. 1"}, {"city", "Springfield"}, {"state", ""},
                           {"postal_code", "12345"}, {"country", "Denmark"}}));

    // This card has an FN but no N. The name fields stay empty instead of borrowing "Zeta Corp"
    // from FN, while emails and birthday, which have no value either, are left out of the reply
    // altogether.
    const QJsonObject org = data(call("get", {{"id", "org-1"}}));
    EXPECT_EQ(org.value("full_name").toString(), "");
    EXPECT_EQ(org.value("given_name").toString(), "");
    EXPECT_FALSE(org.contains("emails"));
    EXPECT_FALSE(org.contains("birthday"));
    EXPECT_EQ(call("get", {{"id", "nobody"}}).error.value_or(""), "Contact not found: nobody");
    EXPECT_EQ(call("get").error.value_or(""), "id parameter required");
}

TEST_F(ContactsProviderTest, AllRecentAndGroups)
{
    // The card without a full name comes first, and the group card is not listed.
    EXPECT_EQ(names(data(call("all"))),
              (QStringList{"", "Anna Smith", "Bob", QString::fromUtf8("José Álvarez")}));
    // "all" raises a limit of 0 to 1.
    EXPECT_EQ(data(call("all", {{"limit", 0}})).value("count").toInt(), 1);
    // The whole replies are compared, so "recent" must agree with "all" in contacts, order and
    // count.
    EXPECT_EQ(data(call("recent")), data(call("all", {{"limit", 20}})));
    EXPECT_EQ(data(call("groups")),
              (QJsonObject{{"groups", QJsonArray{QJsonObject{{"id", "g1"}, {"name", "Family"}}}}, {"count", 1}}));
    EXPECT_EQ(call("frob").error.value_or(""), "Unknown command: frob");
}

TEST_F(ContactsProviderTest, MalformedFilesAreSkippedWithOneLogLineEach)
{
    home.writeFile(kRoot + "default/broken.vcf", "BEGIN:VCARD\nFN:never ends\n");
    home.writeFile(kRoot + "default/empty.vcf", "");
    ::testing::internal::CaptureStdout();
    // Runs while stdout is captured, since the skipped files are logged there.
    const QJsonObject reply = data(call("all"));
    const QString log = QString::fromStdString(::testing::internal::GetCapturedStdout());
    // The two bad files cost none of the fixture's four contacts.
    EXPECT_EQ(reply.value("count").toInt(), 4);
    // One line for each bad file; a second message about either would make this fail.
    EXPECT_EQ(log.split('\n', Qt::SkipEmptyParts).size(), 2) << qPrintable(log);
    EXPECT_TRUE(log.contains("broken.vcf"));
    EXPECT_TRUE(log.contains("empty.vcf"));
}

// Uses no fixture, so the contacts folder does not exist at the start.
TEST(ContactsAccessTest, UndecidedRootIsCreatedAndUnusableRootDenied)
{
    TempHome home;
    // This call must come before the folder is looked for, as it is what creates it.
    EXPECT_EQ(data(call("all")).value("count").toInt(), 0);
    EXPECT_TRUE(QDir(home.filePath(kRoot)).exists());

    // Points the root at a regular file in the temporary home, which cannot serve as a folder.
    home.writeFile(".config/halvorn/bridge.json", R"({"contacts_root":"~/file.txt"})");
    home.writeFile("file.txt", "x");
    EXPECT_EQ(call("all").error.value_or(""), "Contacts access denied");
    // Access is judged before the command name, so even an unknown command is answered with the
    // denial.
    EXPECT_EQ(call("nonsense").error.value_or(""), "Contacts access denied");
}

TEST_F(ContactsProviderTest, CardsWithoutUidInOneFileEachHaveTheirOwnId)
{
    home.writeFile(kRoot + "book/export.vcf",
                   "BEGIN:VCARD\nVERSION:3.0\nN:Berg;Ada;;;\nFN:Ada Berg\nEND:VCARD\n"
                   "BEGIN:VCARD\nVERSION:3.0\nN:Berg;Bo;;;\nFN:Bo Berg\nEND:VCARD\n"
                   "BEGIN:VCARD\nVERSION:3.0\nUID:cy\nN:Berg;Cy;;;\nFN:Cy Berg\nEND:VCARD\n"
                   "BEGIN:VCARD\nVERSION:3.0\nN:Berg;Di;;;\nFN:Di Berg\nEND:VCARD\n");
    // Keyed by name, so the check does not depend on the order of the reply.
    QMap<QString, QString> byName;
    for (const QJsonValue &contact : data(call("search", {{"query", "Berg"}})).value("contacts").toArray())
        byName.insert(contact.toObject().value("full_name").toString(), contact.toObject().value("id").toString());
    // A card without a UID takes the base name of its file, and later ones add a number. Only
    // cards without a UID are counted: Di is the fourth card but the third without one, hence
    // export#3.
    EXPECT_EQ(byName, (QMap<QString, QString>{{"Ada Berg", "export"}, {"Bo Berg", "export#2"}, {"Cy Berg", "cy"},
                                              {"Di Berg", "export#3"}}));
    // Each id must lead back to its own card, which would fail if two cards shared one.
    for (auto it = byName.cbegin(); it != byName.cend(); ++it)
        EXPECT_EQ(data(call("get", {{"id", it.value()}})).value("full_name").toString(), it.key());
}

TEST_F(ContactsProviderTest, AFileOverTheSizeCapIsSkippedAndTheReplySaysSo)
{
    // A card whose note goes on past the cap: the file grows there without
    // its bytes being written (a hole), as only its size is to be judged.
    home.writeFile(kRoot + "book/huge.vcf", "BEGIN:VCARD\nVERSION:3.0\nUID:huge\nFN:Huge Card\nNOTE:");
    // One byte past the cap, the smallest size that has to be refused.
    ASSERT_TRUE(QFile::resize(home.filePath(kRoot + "book/huge.vcf"), AddressBook::maxBytes + 1));
    const QJsonObject reply = data(call("all"));
    EXPECT_FALSE(names(reply).contains("Huge Card"));
    // The path is given relative to the contacts root. The reply as a whole still succeeds, as
    // data() checks.
    EXPECT_EQ(reply.value("skipped_files").toArray(),
              (QJsonArray{QJsonObject{{"file", "book/huge.vcf"}, {"reason", "the file is larger than 64 MiB"}}}));
}

// With no descriptor free (a process whose connections hold every one), the
// address book cannot be listed: each read fails with the reason instead of
// answering success with no cards; with one free it reads them all.
TEST_F(ContactsProviderTest, AReadShortOfDescriptorsFailsInsteadOfAnsweringWithoutCards)
{
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Each row names a command, the array in its reply and the number of entries expected there
    // when the read succeeds.
    const struct
    {
        const char *cmd;
        QJsonObject params;
        const char *field;
        int whole;
    } reads[] = {{"all", {}, "contacts", 4}, {"search", {{"query", "a"}}, "contacts", 2}, {"groups", {}, "groups", 1}};
    for (const auto &read : reads) {
        // With 0 free the read must fail. With 1 free it must be complete, which it can be only if
        // it holds no more than one descriptor open at a time.
        for (const long free : {0L, 1L}) {
            SCOPED_TRACE(std::string(read.cmd) + " with " + std::to_string(free) + " free");
            rlimit tight = saved;
            // Worked out anew on each turn from the descriptors open at that moment. Only the soft
            // limit is lowered, so the saved value can be set again without special rights.
            tight.rlim_cur = rlim_t(DescriptorSlots::limitLeaving(QStringLiteral("/proc/self/fd"), int(free)));
            ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
            // The one step that runs under the tight limit. It is lifted straight afterwards, so
            // the checks and their messages do not run short of descriptors themselves.
            const BridgeResponse response = call(QLatin1String(read.cmd), read.params);
            ::setrlimit(RLIMIT_NOFILE, &saved);
            if (free == 0) {
                EXPECT_FALSE(response.success) << QJsonDocument(response.data.value_or(QJsonValue()).toObject()).toJson().constData();
                // The system's own text for the error must reach the caller, not just the fact
                // that the read failed.
                EXPECT_TRUE(response.error && response.error->contains("Too many open files")) << qPrintable(response.error.value_or(QString()));
            } else {
                EXPECT_EQ(data(response).value(QLatin1String(read.field)).toArray().size(), read.whole);
            }
        }
    }
}

// One descriptor free, and another thread taking it and giving it back
// again and again (a connection opened and closed beside the read): a
// folder that opened may not be listed by opening it again, so each load
// holds every card or names what it could not open, never fewer cards
// without a word.
TEST_F(ContactsProviderTest, ALoadBesideAThreadTakingTheLastDescriptorIsWholeOrSaysWhatItLacks)
{
    home.writeFile(kRoot + "work/ann.vcf", "BEGIN:VCARD\nVERSION:3.0\nUID:ann\nFN:Ann\nEND:VCARD\n");
    const QString root = home.filePath(kRoot);
    // The yardstick, taken while descriptors are plentiful: the five cards of the fixture, the
    // group among them, and Ann.
    const qsizetype all = AddressBook::load(root).size();
    ASSERT_EQ(all, 6);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // The flags hand over in order: started tells that the thread runs and the limit may be
    // lowered, go lets it begin taking descriptors, and stop ends either of its loops.
    std::atomic<bool> started{false};
    std::atomic<bool> go{false};
    std::atomic<bool> stop{false};
    std::atomic<long> taken{0};
    // The thread is made and running before the limit is lowered: making
    // and starting one checks its type, and the sanitized build's checker
    // needs a descriptor for that (and so does its end, below).
    std::thread taker([&] {
        started = true;
        // Watches stop as well, because go is not set when lowering the limit fails; the join on
        // that path would otherwise wait for ever.
        while (!go.load() && !stop.load()) {
        }
        while (!stop.load()) {
            const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
            // The load holds the last descriptor at this moment, so try again.
            if (fd < 0)
                continue;
            ++taken;
            // A short delay with the descriptor held. The one after close() leaves it free for a
            // while, so that loads meet both states.
            for (int i = 0; i < 100; ++i)
                stop.load();
            ::close(fd);
            for (int i = 0; i < 100; ++i)
                stop.load();
        }
    });
    while (!started.load()) {
    }
    rlimit tight = saved;
    tight.rlim_cur = rlim_t(DescriptorSlots::limitLeaving(QStringLiteral("/proc/self/fd"), 1));
    // Not an ASSERT: that would return with the thread still running, and destroying a joinable
    // std::thread ends the whole program. It is stopped and joined before FAIL() returns.
    if (::setrlimit(RLIMIT_NOFILE, &tight) != 0) {
        stop = true;
        taker.join();
        FAIL() << "could not lower the descriptor limit";
    }
    go = true;
    // Each load is counted once. A load that names a failure counts as failed whatever it read; of
    // the others, six cards is whole, and four cards with no failure named would be short_.
    int whole = 0, failed = 0, short_ = 0;
    for (int n = 0; n < 1000; ++n) {
        QList<AddressBook::SkippedFile> skipped;
        const qsizetype read = AddressBook::load(root, &skipped).size();
        if (!AddressBook::failureOf(skipped).isEmpty())
            ++failed;
        else if (read == all)
            ++whole;
        else
            ++short_;
    }
    ::setrlimit(RLIMIT_NOFILE, &saved);
    // Comes after the limit is restored, since the end of the thread may need a descriptor too.
    stop = true;
    taker.join();
    std::cout << "loads beside a thread taking the last descriptor " << taken.load() << " times: " << whole
              << " whole, " << failed << " failed, " << short_ << " short without a word\n";
    EXPECT_EQ(short_, 0);
    // Guards against an empty success: if no load had met a taken descriptor, short_ would be 0
    // without anything having been tested.
    EXPECT_GT(failed, 0) << "the thread never held the descriptor when a load needed it";
}

// Cards whose BEGIN and END lines carry a group (vCard 3.0 allows it, as on
// any line), and N components that are lists: read as vCard readers
// (vobject, khard) read them.
TEST_F(ContactsProviderTest, GroupedCardsAndNameListsReadAsVCardReadersReadThem)
{
    struct Case
    {
        const char *file;
        QByteArray card;
        const char *id, *given, *middle, *family, *full;
    };
    // The first two rows put a group on BEGIN or on END only, the latter with a hyphen and "vcard"
    // in small letters. In the others a bare comma separates list items, which are joined with a
    // space: "John,Paul" gives "John Paul". An escaped comma stays in the text, and empty items
    // drop out, so "Lund,,Berg" gives "Lund Berg".
    const Case cases[] = {
        {"grouped", "home.BEGIN:VCARD\r\nhome.VERSION:3.0\r\nUID:g-1\r\nhome.N:Hart;Mia;;;\r\nEND:VCARD\r\n",
         "g-1", "Mia", "", "Hart", "Mia Hart"},
        {"grouped-end", "BEGIN:VCARD\nVERSION:3.0\nUID:g-2\nN:Holm;Ib;;;\nitem-2.END:vcard\n",
         "g-2", "Ib", "", "Holm", "Ib Holm"},
        {"lists", "BEGIN:VCARD\nVERSION:4.0\nUID:n-1\nN:Doe;John,Paul;Maria,Anne;;\nEND:VCARD\n",
         "n-1", "John Paul", "Maria Anne", "Doe", "John Paul Doe"},
        {"escaped", "BEGIN:VCARD\nVERSION:4.0\nUID:n-2\nN:Smith\\, Jr.;Anna\\,Maria;;;\nEND:VCARD\n",
         "n-2", "Anna,Maria", "", "Smith, Jr.", "Anna,Maria Smith, Jr."},
        {"empty-items", "BEGIN:VCARD\nVERSION:3.0\nUID:n-3\nN:Lund,,Berg;,Eva;;;\nEND:VCARD\n",
         "n-3", "Eva", "", "Lund Berg", "Eva Lund Berg"},
    };
    for (const Case &c : cases)
        home.writeFile(kRoot + "book/" + c.file + ".vcf", c.card);
    // The limit is well above the nine contacts present, so the listing is not cut short.
    const QJsonObject all = data(call("all", {{"limit", 100}}));
    EXPECT_FALSE(all.contains("skipped_files")) << qPrintable(QJsonDocument(all).toJson());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QJsonObject contact = data(call("get", {{"id", c.id}}));
        EXPECT_EQ(contact.value("given_name").toString(), c.given);
        EXPECT_EQ(contact.value("middle_name").toString(), c.middle);
        EXPECT_EQ(contact.value("family_name").toString(), c.family);
        // Given and family names only: "John Paul Doe" leaves out the middle names Maria Anne.
        EXPECT_EQ(contact.value("full_name").toString(), c.full);
    }
    // A group is a name of letters, digits and hyphens: anything else is no
    // card marker.
    QString error;
    // The space in "x y" rules it out as a group, so the line does not open a card.
    EXPECT_TRUE(VCardReader::parse("x y.BEGIN:VCARD\nFN:z\nEND:VCARD\n", "x", &error).isEmpty());
}

} // namespace contacts_provider_test
