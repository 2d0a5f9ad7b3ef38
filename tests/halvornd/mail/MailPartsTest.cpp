/*
 * Tests the pieces that turn IMAP server data into readable text, with no server or daemon: the
 * response parser, the mailbox name encoding and the mail header decoder. Each test feeds in raw
 * protocol text and compares the parsed result, including input that is malformed or lacks fields.
 */
#include "halvornd/mail/ImapResponse.h"
#include "halvornd/mail/MailHeaderDecoder.h"
#include "halvornd/mail/ModifiedUtf7.h"

#include "support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(ImapResponseTest, TakesApartListsStringsLiteralsAndSections)
{
    const ImapResponse list(R"(* LIST (\HasNoChildren \Noselect) "/" "Saved \"mail\"")");
    ASSERT_EQ(list.values().size(), 5);
    EXPECT_TRUE(list.isUntagged());
    EXPECT_TRUE(list.values().at(1).is("list"));
    ASSERT_TRUE(list.values().at(2).isList());
    EXPECT_TRUE(list.values().at(2).items.at(1).is("\\NOSELECT"));
    EXPECT_EQ(list.values().at(4).text, "Saved \"mail\"");

    // The {20} announces a literal of exactly 20 bytes: 16 for the subject line and 4 for two line
    // breaks. Its parentheses and quotes are therefore data, and parsing resumes after it at
    // FLAGS. The section name stays one value despite its spaces and parentheses.
    const ImapResponse fetch("* 12 FETCH (UID 40 BODY[HEADER.FIELDS (SUBJECT FROM)] {20}\r\nSubject: (a) \"b\"\r\n\r\n FLAGS ())");
    ASSERT_EQ(fetch.values().size(), 4);
    const auto &items = fetch.values().at(3).items;
    ASSERT_EQ(items.size(), 6);
    EXPECT_EQ(items.at(1).number(), 40);
    EXPECT_EQ(items.at(2).text, "BODY[HEADER.FIELDS (SUBJECT FROM)]");
    EXPECT_EQ(items.at(3).type, ImapResponse::Value::Type::String);
    EXPECT_EQ(items.at(3).text, "Subject: (a) \"b\"\r\n\r\n");
    EXPECT_TRUE(items.at(5).isList());

    const ImapResponse status("H3 NO [NONEXISTENT] Mailbox doesn't exist: Nope");
    EXPECT_EQ(status.tag(), "H3");
    EXPECT_EQ(status.text(), "NO [NONEXISTENT] Mailbox doesn't exist: Nope");
    EXPECT_EQ(ImapResponse("* STATUS NIL (MESSAGES x)").values().at(2).type, ImapResponse::Value::Type::Nil);
    // A value that is not a number gives -1, so it cannot be taken for a count of 0.
    EXPECT_EQ(ImapResponse("* STATUS INBOX (MESSAGES x)").values().at(3).items.at(1).number(), -1);
}

// Each pair is checked in both directions. A plain "&" becomes "&-", because "&" opens an encoded
// run, and the base64 uses "," where the usual alphabet has "/".
TEST(ModifiedUtf7Test, EncodesAndDecodesMailboxNames)
{
    const std::pair<const char *, const char *> cases[] = {
        {"INBOX", "INBOX"},
        {"Entwürfe", "Entw&APw-rfe"},
        {"Tom & Jerry", "Tom &- Jerry"},
        {"日本語", "&ZeVnLIqe-"},
        {"~peter/mail/台北/日本語", "~peter/mail/&U,BTFw-/&ZeVnLIqe-"},
    };
    for (const auto &[text, wire] : cases) {
        EXPECT_EQ(ModifiedUtf7::encode(QString::fromUtf8(text)), QByteArray(wire)) << text;
        EXPECT_EQ(ModifiedUtf7::decode(wire), QString::fromUtf8(text)) << wire;
    }
    // An encoded run that is never closed is returned as it stands.
    EXPECT_EQ(ModifiedUtf7::decode("Broken &Zz"), QStringLiteral("Broken &Zz"));
}

TEST(MailHeaderDecoderTest, DecodesEncodedWordsAddressesAndDates)
{
    // The subject is folded over two lines; the line break and the space after it must come out as
    // one space.
    const MailHeaderDecoder::Fields f = MailHeaderDecoder::decode(
        "Subject: =?UTF-8?B?w4ZibGU=?= and\r\n =?ISO-8859-1?Q?p=E6rer?=\r\n"
        "From: =?windows-1252?Q?Fran=E7ois?= <francois@example.fr>\r\n"
        "Date: Mon, 1 Dec 2025 10:00:00 +0100\r\n"
        "Message-ID: <abc@example.fr>\r\n\r\n");
    EXPECT_EQ(f.subject, QString::fromUtf8("Æble and pærer"));
    EXPECT_EQ(f.fromName, QString::fromUtf8("François"));
    EXPECT_EQ(f.fromEmail, "francois@example.fr");
    EXPECT_EQ(f.date, 1764579600);
    EXPECT_EQ(f.messageId, "abc@example.fr");

    // Absent fields stay empty and the date becomes 0. The name is not filled in from the address
    // here.
    const MailHeaderDecoder::Fields bare = MailHeaderDecoder::decode("From: someone@example.org\r\n");
    EXPECT_EQ(bare.subject, QString());
    EXPECT_EQ(bare.fromName, QString());
    EXPECT_EQ(bare.fromEmail, "someone@example.org");
    EXPECT_EQ(bare.date, 0);
    EXPECT_EQ(MailHeaderDecoder::decode({}).fromEmail, QString());
}
