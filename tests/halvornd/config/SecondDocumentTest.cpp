// A config.yaml holding a second YAML document after the first ("---"):
// halvornd reads one document, and a write would keep that one only. The
// real halvornd refuses such a file whole, when it starts with it and when
// the watcher sees it saved so (see RefusedConfigFixture). Markers that
// start or end the one document are no second document.
#include "RefusedConfigFixture.h"

#include "halvornd/config/ConfigYamlReader.h"

#include <QJsonObject>

namespace {

const QByteArray kSecondDocGarden = "areas:\n"
                                    "    -   id: \"garden\"\n"
                                    "        name: \"Garden\"\n"
                                    "        dir: \"Areas/Garden\"\n";

QByteArray secondDocumentAt(int line)
{
    return "a second YAML document starts at line " + QByteArray::number(line);
}

class SecondDocumentTest : public RefusedConfigFixture
{
};

} // namespace

TEST_F(SecondDocumentTest, AFileWithASecondDocumentIsRefusedOnReloadAndAtStart)
{
    expectEveryShapeRefused({
        {"a second mapping", "x: 1\n---\nreview:\n    stale_days: 3\n", secondDocumentAt(2)},
        {"areas, then a list", kSecondDocGarden + "---\n- one\n- two\n", secondDocumentAt(5)},
        {"an ended document, then another", kSecondDocGarden + "...\n---\nnotes: kept\n", secondDocumentAt(6)},
        {"an empty second document", "x: 1\n---\n", secondDocumentAt(2)},
        {"beside the enabled_lists block",
         "integrations:\n    reminders:\n        enabled_lists:\n            - Work: Team\n---\nx: 1\n",
         secondDocumentAt(5)},
    });
}

// The markers of the one document itself are read as before: a start
// marker before it, an end marker after it, a "---" inside a quoted value or
// a list name.
TEST(SecondDocument, MarkersOfTheOneDocumentAreNoSecondDocument)
{
    const QByteArray texts[] = {
        "---\n" + kSecondDocGarden,
        "%YAML 1.2\n---\n" + kSecondDocGarden + "...\n",
        kSecondDocGarden + "...\n",
        "identity:\n    name: \"---\"\n",
        "integrations:\n    reminders:\n        enabled_lists:\n            - ---\n",
    };
    for (const QByteArray &text : texts) {
        QJsonObject config;
        QString error;
        EXPECT_TRUE(ConfigYamlReader::read(text, &config, &error)) << text.constData() << error.toStdString();
    }
}
