// The one parameter reader in its two modes, the same inputs through both:
// halvornd reads leniently (texts for numbers and flags, a number for an id,
// one text for a list, null as a clearing), the bridge strictly (the JSON
// kind asked for, null as none), and each names the kinds in its own words.
#include "platform/ParamReader.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

enum class ParamKind { Text, RequiredText, Id, Flag, RequiredFlag, Integer, TextList };

// What reading member "v" of `params` as `kind` gives, as one line: the
// value, "none", or the refusal's code and message.
QString readOutcome(const QJsonObject &params, ParamReader::Mode mode, ParamKind kind)
{
    const ParamReader reader(params, mode);
    const QString name = QStringLiteral("v");
    auto shown = [](const auto &value) -> QString {
        using T = std::decay_t<decltype(*value)>;
        if (!value)
            return QStringLiteral("none");
        if constexpr (std::is_same_v<T, QString>)
            return QLatin1Char('"') + *value + QLatin1Char('"');
        else if constexpr (std::is_same_v<T, bool>)
            return *value ? QStringLiteral("true") : QStringLiteral("false");
        else if constexpr (std::is_same_v<T, qint64>)
            return QString::number(*value);
        else
            return QLatin1Char('[') + value->join(QLatin1Char('|')) + QLatin1Char(']');
    };
    try {
        switch (kind) {
        case ParamKind::Text:
            return shown(reader.optionalText(name));
        case ParamKind::RequiredText:
            return shown(std::optional<QString>(reader.requiredText(name)));
        case ParamKind::Id:
            return shown(reader.optionalId(name));
        case ParamKind::Flag:
            return shown(reader.optionalFlag(name));
        case ParamKind::RequiredFlag:
            return shown(std::optional<bool>(reader.requiredFlag(name)));
        case ParamKind::Integer:
            return shown(reader.optionalInteger(name));
        case ParamKind::TextList:
            return shown(reader.optionalTextList(name));
        }
    } catch (const ParamReader::Refusal &refusal) {
        return refusal.code() + QStringLiteral(": ") + QString::fromStdString(refusal.what());
    }
    return QStringLiteral("unknown kind");
}

struct ModeCase
{
    ParamKind kind;
    const char *params; // the request's params, as JSON
    const char *lenient;
    const char *strict;
};

} // namespace

TEST(ParamReaderModes, TheSameInputsThroughTheLenientAndTheStrictReader)
{
    const char *const textWanted = "invalid_param: Invalid parameter: v must be text";
    const char *const aTextWanted = "invalid_param: Invalid parameter: v must be a text";
    const char *const wholeWanted = "invalid_param: Invalid parameter: v must be a whole number";
    const char *const listWanted = "invalid_param: Invalid parameter: v must be a list of texts";
    const char *const missing = "missing_param: Missing parameter: v";
    const ModeCase cases[] = {
        // Texts: null is a clearing only to the lenient reader.
        {ParamKind::Text, R"({"v":"abc"})", R"("abc")", R"("abc")"},
        {ParamKind::Text, R"({})", "none", "none"},
        {ParamKind::Text, R"({"v":null})", R"("")", "none"},
        {ParamKind::Text, R"({"v":5})", textWanted, aTextWanted},
        {ParamKind::RequiredText, R"({})", missing, missing},
        {ParamKind::RequiredText, R"({"v":null})", missing, missing},
        // Ids: a number is an id only to the lenient reader.
        {ParamKind::Id, R"({"v":" x1 "})", R"("x1")", R"("x1")"},
        {ParamKind::Id, R"({"v":42})", R"("42")", aTextWanted},
        {ParamKind::Id, R"({"v":true})", textWanted, aTextWanted},
        // Whole numbers: a decimal text is one only to the lenient reader.
        {ParamKind::Integer, R"({"v":7})", "7", "7"},
        {ParamKind::Integer, R"({"v":"7"})", "7", wholeWanted},
        {ParamKind::Integer, R"({"v":7.0})", "7", "7"},
        {ParamKind::Integer, R"({"v":7.5})", wholeWanted, wholeWanted},
        {ParamKind::Integer, R"({"v":null})", "none", "none"},
        // Flags: yes/on/0 words only to the lenient reader; each names the kind its own way.
        {ParamKind::Flag, R"({"v":true})", "true", "true"},
        {ParamKind::Flag, R"({"v":"yes"})", "true", "invalid_param: Invalid parameter: v must be true or false"},
        {ParamKind::Flag, R"({"v":"off"})", "false", "invalid_param: Invalid parameter: v must be true or false"},
        {ParamKind::Flag, R"({"v":null})", "false", "none"},
        {ParamKind::Flag, R"({"v":1})", "invalid_param: Invalid parameter: v must be a flag",
         "invalid_param: Invalid parameter: v must be true or false"},
        {ParamKind::RequiredFlag, R"({"v":null})", "false", missing},
        {ParamKind::RequiredFlag, R"({})", missing, missing},
        // Lists: one text is a list, and null an empty one, only to the lenient reader.
        {ParamKind::TextList, R"({"v":["a","b"]})", "[a|b]", "[a|b]"},
        {ParamKind::TextList, R"({"v":"one"})", "[one]", listWanted},
        {ParamKind::TextList, R"({"v":null})", "[]", "none"},
        {ParamKind::TextList, R"({"v":["a",1]})", listWanted, listWanted},
    };
    for (const ModeCase &c : cases) {
        const QJsonObject params = QJsonDocument::fromJson(c.params).object();
        SCOPED_TRACE(std::string(c.params) + " read as kind " + std::to_string(int(c.kind)));
        EXPECT_EQ(readOutcome(params, ParamReader::Mode::Lenient, c.kind).toStdString(), c.lenient);
        EXPECT_EQ(readOutcome(params, ParamReader::Mode::Strict, c.kind).toStdString(), c.strict);
    }
}

TEST(ParamReaderModes, OnlyTheLenientReaderBoundsAList)
{
    QJsonArray many;
    for (qsizetype i = 0; i <= ParamReader::MaxListItems; ++i)
        many.append(QStringLiteral("x"));
    const QJsonObject params{{QStringLiteral("v"), many}};
    EXPECT_EQ(readOutcome(params, ParamReader::Mode::Lenient, ParamKind::TextList).toStdString(),
              "invalid_param: Invalid parameter: v has 10001 items (at most 10000)");
    EXPECT_EQ(ParamReader(params, ParamReader::Mode::Strict).optionalTextList(QStringLiteral("v"))->size(),
              ParamReader::MaxListItems + 1);
}
