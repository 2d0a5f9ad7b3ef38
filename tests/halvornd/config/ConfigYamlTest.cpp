/*
 * Checks that the YAML reader and writer undo each other and that both keep to the layout of the
 * enabled_lists block. Text goes through readText into a QJsonObject, then through
 * ConfigYamlWriter::write back to text, and is compared as bytes, as an object or by the list
 * names alone. ConfigSchema::defaults() serves both as input and as the measure for whatever the
 * text leaves out. The block gets tests of its own because Tarsel finds it with a pattern over the
 * raw text, so indentation and quoting matter there as well as the YAML meaning.
 */
#include "halvornd/config/ConfigSchema.h"
#include "halvornd/config/ConfigYamlReader.h"
#include "halvornd/config/ConfigYamlWriter.h"
#include "halvornd/config/EnabledListsBlock.h"

#include "ConfigTestSupport.h"

#include <QJsonArray>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// A failed read is reported with the reader's message but does not end the test, since a function
// that returns a value cannot use ASSERT. The caller goes on with whatever config holds by then.
QJsonObject readText(const QByteArray &text)
{
    QJsonObject config;
    QString error;
    EXPECT_TRUE(ConfigYamlReader::read(text, &config, &error)) << error.toStdString();
    return config;
}

// A missing section or key gives an empty list here, because toObject() and toArray() turn an
// absent value into an empty one.
QStringList enabledLists(const QJsonObject &config)
{
    QStringList names;
    for (const QJsonValue &v : config["integrations"].toObject()["reminders"].toObject()["enabled_lists"].toArray())
        names.append(v.toString());
    return names;
}

} // namespace

TEST(ConfigYaml, CanonicalFixtureIsWrittenBackByteForByte)
{
    const QByteArray fixture = ConfigHome::fixture();
    // An empty fixture would be read as the defaults, and the comparison below would fail with a
    // misleading difference.
    ASSERT_FALSE(fixture.isEmpty());
    EXPECT_EQ(ConfigYamlWriter::write(readText(fixture)).toStdString(), fixture.toStdString());
}

TEST(ConfigYaml, DefaultsRoundTripAndKeepTheEnabledListsBlockFindable)
{
    const QByteArray text = ConfigYamlWriter::write(ConfigSchema::defaults());
    // The next section follows straight after the key, which shows that an empty list is written
    // with neither items nor brackets.
    EXPECT_TRUE(text.contains("        enabled_lists:\n    mail:")) << text.toStdString();
    EXPECT_FALSE(text.contains("enabled_lists: []"));
    EXPECT_TRUE(text.endsWith('\n'));
    // This compares value types too, so a number that came back as text would fail.
    EXPECT_EQ(readText(text), ConfigSchema::defaults());
}

TEST(ConfigYaml, TarselWrittenNamesAreReadByTextAndWrittenBackFindable)
{
    // Read as YAML, many of these would be something else: "Work: Team" a mapping, "[Old]" a list,
    // "#hash" a comment, "true" a flag, and "a # b" would be cut to "a".
    const QStringList names{QStringLiteral("Inbox"),   QStringLiteral("Work: Team"), QStringLiteral("[Old]"),
                            QStringLiteral("#hash"),   QStringLiteral("Ünïcode"),    QStringLiteral("Tasks: [a"),
                            QStringLiteral("true"),    QStringLiteral("- dash"),     QStringLiteral("\"quoted\" x"),
                            QStringLiteral("a # b")};
    QByteArray text = ConfigYamlWriter::write(ConfigSchema::defaults());
    // The offset counts bytes and lies just past the newline of the bare key, so the items land
    // between it and the next section.
    const int at = text.indexOf("enabled_lists:\n") + int(strlen("enabled_lists:\n"));
    QByteArray block;
    for (const QString &name : names)
        block += "            - " + name.toUtf8() + '\n';
    text.insert(at, block);

    const QJsonObject config = readText(text);
    EXPECT_EQ(enabledLists(config), names);

    // Our next write keeps the names and Tarsel's pattern still finds every item.
    const QByteArray again = ConfigYamlWriter::write(config);
    // The repeated group takes only lines with exactly twelve spaces before the dash and stops at
    // the first other line, so an item indented differently would be lost from the match.
    static const QRegularExpression pattern(QStringLiteral("(enabled_lists:\\n(?:            - [^\\n]+\\n)*)"));
    const QRegularExpressionMatch match = pattern.match(QString::fromUtf8(again));
    ASSERT_TRUE(match.hasMatch());
    // One newline belongs to the key and one to each item: ten names give eleven.
    EXPECT_EQ(match.captured(1).count(u'\n'), names.size() + 1);
    EXPECT_EQ(enabledLists(readText(again)), names);
}

TEST(ConfigYaml, EmptyEnabledListsStayABareKey)
{
    QJsonObject config = ConfigSchema::defaults();
    const QByteArray text = ConfigYamlWriter::write(config);
    EXPECT_TRUE(text.contains("        enabled_lists:\n    mail:\n"));
    // enabledLists() would be empty for a missing key as well, so it is the text check before this
    // that shows the key is still there.
    EXPECT_TRUE(enabledLists(readText(text)).isEmpty());
}

TEST(ConfigYaml, EnabledListsItemQuoting)
{
    struct Case { const char *name; const char *line; };
    // Only a name that YAML reads back unchanged stays bare. The others need quotes, or "123"
    // would become a number, "yes" a flag, the leading space would be dropped and the single
    // quotes would be taken as quoting.
    const Case cases[] = {
        {"Inbox", "            - Inbox\n"},
        {"Work: Team", "            - \"Work: Team\"\n"},
        {"123", "            - \"123\"\n"},
        {"yes", "            - \"yes\"\n"},
        {" padded", "            - \" padded\"\n"},
        {"'single'", "            - \"'single'\"\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(EnabledListsBlock::itemLine(QString::fromUtf8(c.name)).toStdString(), std::string(c.line)) << c.name;
        const auto read = EnabledListsBlock::extract(QByteArray("enabled_lists:\n") + c.line);
        // The check must end the test here, since first() may not be called on an empty list.
        ASSERT_EQ(read.names.size(), 1);
        EXPECT_EQ(read.names.first(), QString::fromUtf8(c.name));
    }
}

TEST(ConfigYaml, MissingAndMistypedKeysTakeDefaultsUnknownKeysSurvive)
{
    // A section of the wrong type, a value of the wrong type, absent keys and unknown keys at two
    // depths all stand in one text, so the test also shows that one bad key does not spoil its
    // neighbours.
    const QJsonObject config = readText("version: 1\n"
                                        "identity: [1, 2]\n"
                                        "paths:\n    gtd_root: /data/gtd\n"
                                        "review:\n    stale_days: soon\n"
                                        "areas:\n    -   id: health\n        name: Health\n        future: 3\n"
                                        "newer_setting:\n    depth: 2\n    names: [a, b]\n");
    EXPECT_EQ(config["identity"].toObject()["language"].toString(), QStringLiteral("en"));
    EXPECT_EQ(config["paths"].toObject()["gtd_root"].toString(), QStringLiteral("/data/gtd"));
    EXPECT_EQ(config["paths"].toObject()["notes_root"].toString(), QStringLiteral("~/Documents/Notes"));
    // toInteger() gives 0 for text, so 14 means "soon" was really replaced by the default.
    EXPECT_EQ(config["review"].toObject()["stale_days"].toInteger(), 14);
    const QJsonObject area = config["areas"].toArray().first().toObject();
    EXPECT_EQ(area["icon"].toString(), QStringLiteral("📁"));
    EXPECT_EQ(area["color"].toString(), QStringLiteral("#888888"));
    EXPECT_EQ(area["future"].toInteger(), 3);

    const QByteArray written = ConfigYamlWriter::write(config);
    // The unknown section is written last, its texts in quotes and its number bare, so that each
    // keeps its type on the next read.
    EXPECT_TRUE(written.endsWith("newer_setting:\n    depth: 2\n    names:\n        - \"a\"\n        - \"b\"\n"))
        << written.toStdString();
    // A default list other than enabled_lists is written as [], and the area's unknown key follows
    // the known ones.
    EXPECT_TRUE(written.contains("        review_questions: []\n        future: 3\n"));
    EXPECT_EQ(readText(written), config);
}

TEST(ConfigYaml, BrokenTextIsRefused)
{
    // The second and third texts are valid YAML but have no mapping at the top. The others leave a
    // bracket or a quote open.
    for (const char *text : {"areas: [\n", "just a scalar\n", "- a\n- b\n", "paths:\n  gtd_root: \"open\n",
                             "a: 'x\nb: c\n"}) {
        QJsonObject config;
        QString error;
        EXPECT_FALSE(ConfigYamlReader::read(text, &config, &error)) << text;
        EXPECT_FALSE(error.isEmpty());
    }
    QJsonObject config;
    QString error;
    // Empty text is no error: every key is merely missing, so the result is the full defaults.
    EXPECT_TRUE(ConfigYamlReader::read("", &config, &error));
    EXPECT_EQ(config, ConfigSchema::defaults());
}
