// Parameter coercions and the command line.
#include "halvornd/server/DaemonOptions.h"
#include "halvornd/server/Params.h"
#include "halvornd/server/RequestError.h"

#include <QDir>
#include <QJsonArray>

#include <gtest/gtest.h>

TEST(HalvorndParams, FlagsDatesAndLists)
{
    const Params p(QJsonObject{{"t", "t"}, {"true", true}, {"yes", "YES"}, {"empty", ""}, {"nil", "nil"},
                               {"null", QJsonValue::Null}, {"arr", QJsonArray{}}, {"d", "2030-01-10"},
                               {"dt", "2030-01-10 09:30"}, {"iso", "2030-03-01T08:00:00Z"}, {"dash", "-"},
                               {"bad", "2030-13-01"}, {"tags", "one"}, {"num", 42}});
    EXPECT_TRUE(*p.optionalFlag("t"));
    EXPECT_TRUE(*p.optionalFlag("true"));
    EXPECT_TRUE(*p.optionalFlag("yes"));
    // An empty string, "nil" and JSON null are a given false, while a key that is absent yields an
    // empty optional. Only the first three may be dereferenced.
    EXPECT_FALSE(*p.optionalFlag("empty"));
    EXPECT_FALSE(*p.optionalFlag("nil"));
    EXPECT_FALSE(*p.optionalFlag("null"));
    EXPECT_FALSE(p.optionalFlag("missing").has_value());
    // An array is refused even when empty; it does not count as false.
    EXPECT_THROW(p.optionalFlag("arr"), RequestError);
    EXPECT_TRUE(p.date("d").isSet());
    EXPECT_EQ(p.date("dt").timestamp.time(), QTime(9, 30));
    EXPECT_EQ(p.date("iso").timestamp.date(), QDate(2030, 3, 1));
    // The ISO form keeps its date and drops 08:00, whereas "2030-01-10 09:30" above keeps its
    // time.
    EXPECT_FALSE(p.date("iso").timestamp.time().has_value());
    // Clear and Absent must stay apart: "-", an empty string and null ask for a date to be
    // removed, a key left out asks for nothing.
    EXPECT_EQ(p.date("dash").kind, DateInput::Kind::Clear);
    EXPECT_EQ(p.date("empty").kind, DateInput::Kind::Clear);
    EXPECT_EQ(p.date("null").kind, DateInput::Kind::Clear);
    EXPECT_EQ(p.date("missing").kind, DateInput::Kind::Absent);
    // Month 13 throws, so a mistyped date cannot pass for Clear.
    EXPECT_THROW(p.date("bad"), RequestError);
    // A lone string becomes a list of one.
    EXPECT_EQ(*p.optionalTextList("tags"), QStringList{"one"});
    EXPECT_EQ(p.requiredId("num"), "42");
    try {
        // FAIL() is reached only if nothing was thrown. The catch is needed to look at the code
        // and message, which EXPECT_THROW would not show.
        p.requiredId("task_id");
        FAIL();
    } catch (const RequestError &e) {
        EXPECT_EQ(e.code(), "missing_param");
        EXPECT_EQ(e.message(), "Missing parameter: task_id");
    }
}

TEST(HalvorndOptions, BothStartFormsAndTolerance)
{
    const DaemonOptions supervisor = DaemonOptions::parse({"--http", "--reminders"}, "/tmp");
    EXPECT_TRUE(supervisor.http);
    EXPECT_TRUE(supervisor.reminders);
    EXPECT_TRUE(supervisor.warnings.isEmpty());
    // Long options work with one dash too, so "-reminders" is not split into single letters.
    const DaemonOptions profile = DaemonOptions::parse({"-v", "-reminders"}, "/tmp");
    EXPECT_EQ(profile.verbosity, 1);
    EXPECT_TRUE(profile.reminders);
    const DaemonOptions other = DaemonOptions::parse({"-vv", "--root=gtd", "-cache-dir", "/c", "--socket", "s.sock",
                                                      "--bogus", "stray", "--no-watch", "--reindex"}, "/work");
    EXPECT_EQ(other.verbosity, 2);
    // Relative paths are resolved against the second argument of parse: "gtd" with "/work" gives
    // "/work/gtd", while the absolute "/c" stays as it is.
    EXPECT_EQ(other.root, "/work/gtd");
    EXPECT_EQ(other.cacheDir, "/c");
    EXPECT_EQ(other.socketPath, "/work/s.sock");
    EXPECT_TRUE(other.noWatch);
    EXPECT_TRUE(other.reindex);
    // "--bogus" and "stray" give one warning each and do not end parsing, as the two flags after
    // them still take effect.
    EXPECT_EQ(other.warnings.size(), 2);
    const DaemonOptions defaults = DaemonOptions::parse({}, "/tmp");
    // The default socket lies under the home directory, not under the "/tmp" passed in.
    EXPECT_EQ(defaults.socketPath, QDir::homePath() + "/.cache/halvorn/halvorn.sock");
}
