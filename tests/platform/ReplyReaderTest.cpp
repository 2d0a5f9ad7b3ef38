/*
 * Checks how values are read out of a JSON reply when their type may not be the expected one. One
 * object with a key for each kind of value goes through every typed reader, and a mismatch has to
 * give the caller's fallback or an empty result, never a conversion. The second case takes the
 * whole-number rule to its limits.
 */
#include "platform/ReplyReader.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

namespace {
QJsonObject parse(const char *json)
{
    // Malformed JSON gives an empty object, so a typo in a literal shows up as every key missing.
    return QJsonDocument::fromJson(json).object();
}
} // namespace

TEST(ReplyReader, ValuesOfAnotherTypeCountAsAbsent)
{
    const QJsonObject o = parse(R"({"s":"text","i":42,"big":9007199254740993,"f":2.5,"whole":3.0,
        "neg":-7,"b":true,"n":null,"arr":["a",1,"b",null,{"x":1}],"obj":{"k":"v"},"numtext":"12"})");

    EXPECT_EQ(ReplyReader::text(o, "s"), "text");
    EXPECT_EQ(ReplyReader::text(o, "i", "def"), "def");
    EXPECT_EQ(ReplyReader::text(o, "n", "def"), "def");
    EXPECT_EQ(ReplyReader::text(o, "missing"), QString());
    EXPECT_FALSE(ReplyReader::optionalText(o, "b"));

    EXPECT_EQ(ReplyReader::integer(o, "i", -1), 42);
    EXPECT_EQ(ReplyReader::integer(o, "neg", 0), -7);
    EXPECT_EQ(ReplyReader::integer(o, "big", 0), 9007199254740993LL);   // beyond a double's precision
    // A fraction is not rounded: 2.5 gives the fallback -1, while 3.0 below counts as the integer
    // 3.
    EXPECT_EQ(ReplyReader::integer(o, "f", -1), -1);
    EXPECT_EQ(ReplyReader::integer(o, "whole", -1), 3);
    EXPECT_EQ(ReplyReader::integer(o, "numtext", -1), -1);
    EXPECT_EQ(ReplyReader::integer(o, "b", -1), -1);
    EXPECT_FALSE(ReplyReader::optionalInteger(o, "missing"));

    EXPECT_DOUBLE_EQ(ReplyReader::number(o, "f"), 2.5);
    EXPECT_DOUBLE_EQ(ReplyReader::number(o, "i"), 42.0);
    EXPECT_DOUBLE_EQ(ReplyReader::number(o, "s", 1.5), 1.5);

    EXPECT_TRUE(ReplyReader::boolean(o, "b"));
    // The fallback true comes back because 42 is no boolean, not because it is nonzero.
    EXPECT_TRUE(ReplyReader::boolean(o, "i", true));
    EXPECT_FALSE(ReplyReader::boolean(o, "s"));
    EXPECT_FALSE(ReplyReader::optionalBoolean(o, "n"));

    // Only the strings stay, in order; 1, null and the object are dropped, though `array` below
    // still counts all five.
    EXPECT_EQ(ReplyReader::texts(o, "arr"), QStringList({"a", "b"}));
    EXPECT_TRUE(ReplyReader::texts(o, "s").isEmpty());

    EXPECT_EQ(ReplyReader::object(o, "obj").value("k").toString(), "v");
    EXPECT_TRUE(ReplyReader::object(o, "arr").isEmpty());
    EXPECT_FALSE(ReplyReader::optionalObject(o, "s"));
    EXPECT_EQ(ReplyReader::array(o, "arr").size(), 5);
    EXPECT_FALSE(ReplyReader::optionalArray(o, "obj"));
}

TEST(ReplyReader, WholeNumberBounds)
{
    EXPECT_EQ(ReplyReader::wholeNumber(QJsonValue(qint64(9223372036854775807LL))), 9223372036854775807LL);
    // Whole, but far beyond what a qint64 holds, so there is no value rather than a clamped one.
    EXPECT_FALSE(ReplyReader::wholeNumber(QJsonValue(1e300)));
    EXPECT_FALSE(ReplyReader::wholeNumber(QJsonValue(-0.5)));
    EXPECT_FALSE(ReplyReader::wholeNumber(QJsonValue(QStringLiteral("1"))));
    EXPECT_EQ(ReplyReader::wholeNumber(QJsonValue(-4.0)), -4);
}
