// The parameter forms every module shares (gtd's Params and config's
// ConfigParams both read through ParamCoercion).
#include "halvornd/config/ConfigError.h"
#include "halvornd/config/ConfigParams.h"
#include "platform/ParamCoercion.h"

#include <QJsonArray>

#include <gtest/gtest.h>

// An empty optional means the value has a type or form that is refused. It differs from an
// optional holding "" or false, which is an accepted value.
TEST(ParamCoercion, FormsOfEachKind)
{
    using O = std::optional<QString>;
    // Numbers turn into plain decimal text without an exponent or rounding noise: 1e16 gives all
    // seventeen digits and 0.1 stays "0.1".
    const std::pair<QJsonValue, O> ids[] = {
        {"abc", O("abc")}, {"", O("")}, {42, O("42")}, {-7, O("-7")}, {1.5, O("1.5")}, {0.1, O("0.1")},
        {1e16, O("10000000000000000")}, {1.23456789, O("1.23456789")}, {1234567.5, O("1234567.5")},
        {true, std::nullopt},
        {QJsonArray{"a"}, std::nullopt}, {QJsonObject{}, std::nullopt},
    };
    for (const auto &[value, expected] : ids)
        EXPECT_EQ(ParamCoercion::id(value), expected) << value.toVariant().toString().toStdString();

    using F = std::optional<bool>;
    // Text is trimmed and compared without regard to case, so " YES " is true. The texts "1" and
    // "0" are flags, but the numbers 1 and 0 are refused.
    const std::pair<QJsonValue, F> flags[] = {
        {true, F(true)}, {false, F(false)}, {"t", F(true)}, {" YES ", F(true)}, {"On", F(true)}, {"1", F(true)},
        {"", F(false)}, {"nil", F(false)}, {"Off", F(false)}, {"0", F(false)}, {QJsonValue::Null, F(false)},
        {1, std::nullopt}, {0, std::nullopt}, {2, std::nullopt}, {"maybe", std::nullopt}, {QJsonArray{}, std::nullopt},
    };
    for (const auto &[value, expected] : flags)
        EXPECT_EQ(ParamCoercion::flag(value), expected) << value.toVariant().toString().toStdString();

    using N = std::optional<qint64>;
    // Text is trimmed before it is parsed and must be a number to its end, so "4x" is refused.
    // 1e300 is whole but does not fit a qint64.
    const std::pair<QJsonValue, N> numbers[] = {
        {10, N(10)}, {-3, N(-3)}, {" 42 ", N(42)}, {1.5, std::nullopt}, {"4x", std::nullopt}, {"", std::nullopt},
        {1e300, std::nullopt}, {true, std::nullopt},
    };
    for (const auto &[value, expected] : numbers)
        EXPECT_EQ(ParamCoercion::integer(value), expected) << value.toVariant().toString().toStdString();

    EXPECT_EQ(ParamCoercion::textList(QJsonArray{"a", "b"}), QStringList({"a", "b"}));
    // A single text counts as a list of one, and null as an empty list.
    EXPECT_EQ(ParamCoercion::textList("one"), QStringList{"one"});
    EXPECT_EQ(ParamCoercion::textList(QJsonValue::Null), QStringList());
    // One item that is not text refuses the whole list instead of being skipped.
    EXPECT_FALSE(ParamCoercion::textList(QJsonArray{"a", 1}).has_value());
    EXPECT_FALSE(ParamCoercion::textList(3).has_value());
    EXPECT_EQ(ParamCoercion::text(QJsonValue::Null), QString(""));
    // text() takes no numbers, unlike id(), which turns 42 into "42".
    EXPECT_FALSE(ParamCoercion::text(5).has_value());
}

// ConfigParams adds presence and the error replies on top.
TEST(ParamCoercion, ConfigParamsPresenceAndErrors)
{
    const ConfigParams p(QJsonObject{{"id", 12}, {"nul", QJsonValue::Null}, {"obj", QJsonObject{}}});
    EXPECT_EQ(p.requiredId("id"), "12");
    // A null id counts as not given, while a null text is given and empty.
    EXPECT_FALSE(p.optionalId("nul").has_value());
    EXPECT_EQ(p.optionalText("nul"), QString(""));
    EXPECT_FALSE(p.optionalFlag("absent").has_value());
    // Code and message are joined so that one comparison checks both. A call that throws nothing
    // yields an empty string and fails the comparison.
    const auto codeOf = [](const auto &read) {
        try {
            read();
        } catch (const ConfigError &e) {
            return e.code + u' ' + e.message;
        }
        return QString();
    };
    // For a required text null is the same as missing, although optionalText() accepts it.
    EXPECT_EQ(codeOf([&] { p.requiredText("nul"); }), "missing_param Missing parameter: nul");
    EXPECT_EQ(codeOf([&] { p.requiredFlag("absent"); }), "missing_param Missing parameter: absent");
    // A value that is present but of the wrong type is an error even for the optional readers.
    EXPECT_EQ(codeOf([&] { p.optionalText("obj"); }), "invalid_param Invalid parameter: obj must be text");
    EXPECT_EQ(codeOf([&] { p.optionalFlag("obj"); }), "invalid_param Invalid parameter: obj must be a flag");
    EXPECT_EQ(codeOf([&] { p.optionalInteger("obj"); }), "invalid_param Invalid parameter: obj must be a whole number");
}
