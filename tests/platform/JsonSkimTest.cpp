#include "platform/JsonSkim.h"
#include "platform/RequestLedger.h"

#include <QByteArray>

#include <gtest/gtest.h>

namespace {

struct MemberCase
{
    const char *name;
    QByteArray json;
    qsizetype bytes;
};

// The member found at the top level only, its text measured as written
// (escapes count their bytes), and every shape it cannot judge left to the
// parser (-1) rather than misread.
TEST(JsonSkim, FindsATopLevelTextMemberAsWritten)
{
    const MemberCase cases[] = {
        {"plain", R"({"module":"gtd","request_id":"abc"})", 3},
        {"spaces around", " {\n \"request_id\" :\t\"abcd\" , \"x\":1}\r\n", 4},
        {"escapes counted as written", R"({"request_id":"a\"b\\c\u0041"})", 13},
        {"after nested values", R"({"params":{"request_id":"inner","l":[1,{"request_id":"x"}]},"request_id":"outer"})", 5},
        {"key text inside a value", R"({"title":"\"request_id\":\"fake\"","request_id":"ok"})", 2},
        {"first of two", R"({"request_id":"first","request_id":"second-one"})", 5},
        {"empty", R"({"request_id":""})", 0},
        {"nested only", R"({"params":{"request_id":"inner"}})", -1},
        {"missing", R"({"module":"gtd"})", -1},
        {"not text", R"({"request_id":12345})", -1},
        {"escaped key", R"({"request\u005fid":"abc"})", -1},
        {"unclosed value", R"({"request_id":"abc)", -1},
        {"unclosed before it", R"({"title":"abc,"request_id":"x")", -1},
        {"no colon", R"({"request_id" "abc"})", -1},
        {"an array", R"(["request_id","abc"])", -1},
        {"not JSON", "request_id=abc", -1},
        {"nothing", "", -1},
    };
    for (const MemberCase &c : cases)
        EXPECT_EQ(JsonSkim::memberTextBytes(c.json, "request_id"), c.bytes) << c.name;
}

TEST(JsonSkim, TellsWhetherOneContainerCloses)
{
    const struct
    {
        QByteArray json;
        bool closes;
    } cases[] = {
        {R"({"a":1})", true},
        {" [1,[2],{\"b\":\"}\"}] \r", true},
        {R"({"a":"\"}"})", true},
        {R"({"a":tru})", true}, // the shape closes; validity is the parser's
        {R"({"a":[1,2})", false},
        {R"({"a":"})", false},
        {R"({"a":1} x)", false},
        {R"({"a":1}{"b":2})", false},
        {R"("text")", false},
        {"42", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(JsonSkim::closesOneContainer(c.json), c.closes) << c.json.constData();
}

// An id is refused before parsing only when its text is longer than any
// escaping of an acceptable id could make it: 256 bytes each written as a
// six-byte escape pass on to the parser, which takes them.
TEST(JsonSkim, AnIdIsRefusedUnparsedOnlyWhenSurelyTooLong)
{
    auto request = [](const QByteArray &idText) { return R"({"module":"gtd","request_id":")" + idText + R"("})"; };
    EXPECT_FALSE(RequestLedger::idSurelyTooLong(request(QByteArray("\\u0041").repeated(256))));
    EXPECT_FALSE(RequestLedger::idSurelyTooLong(request(QByteArray(256, 'k'))));
    EXPECT_FALSE(RequestLedger::idSurelyTooLong(request(QByteArray(1536, 'k'))));
    EXPECT_TRUE(RequestLedger::idSurelyTooLong(request(QByteArray(1537, 'k'))));
    EXPECT_TRUE(RequestLedger::idSurelyTooLong(request(QByteArray(2 * 1024 * 1024, 'k'))));
    EXPECT_FALSE(RequestLedger::idSurelyTooLong(R"({"params":{"request_id":")" + QByteArray(4096, 'k') + R"("}})"));
}

} // namespace
