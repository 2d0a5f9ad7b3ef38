#include "halvornd/gtd/CompactTaskRows.h"
#include "halvornd/gtd/TaskRowsCache.h"
#include "halvornd/store/GtdStore.h"
#include "platform/TaskListFields.h"

#include "GtdFixture.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

QJsonObject dataOf(const QList<QByteArray> &pieces)
{
    return QJsonDocument::fromJson(pieces.join()).object().value(QStringLiteral("data")).toObject();
}

QHash<QString, QString> stampsOf(const QJsonObject &data)
{
    QHash<QString, QString> stamps;
    for (const QJsonValue &file : data.value(QStringLiteral("files")).toArray())
        stamps.insert(file.toArray().at(0).toString(), file.toArray().at(1).toString());
    return stamps;
}

QStringList titlesOf(const QJsonObject &data)
{
    QStringList titles;
    for (const QJsonValue &row : data.value(QStringLiteral("rows")).toArray())
        titles.append(row.toArray().at(1).toString());
    return titles;
}

} // namespace

// Rows written ahead of a request serve it only for the files that did not
// change since: a file edited between the preparation and the request is
// written anew, whether the request comes after the preparation is done or
// while it is on its way, and a client holding the stamps of the prepared
// rows is sent that file's rows alone.
TEST(TaskRowsPreparationTest, AFileChangedAfterThePreparationIsServedFresh)
{
    const QList<CompactTaskRows::Column> fields =
        CompactTaskRows::fieldsOf(QJsonArray::fromStringList(TaskListFields::names()));
    ASSERT_EQ(TaskListFields::names().at(1), QStringLiteral("title"));
    for (const bool waitFirst : {true, false}) {
        SCOPED_TRACE(waitFirst ? "the preparation done first" : "the request during the preparation");
        TempHome home;
        const QString root = home.filePath(QStringLiteral("GTD"));
        home.writeFile(QStringLiteral("GTD/Inbox.org"), "* TODO Call the bank\n* NEXT Post the letter\n");
        home.writeFile(QStringLiteral("GTD/Projects/garden.org"),
                       "* PROJECT Garden\n:PROPERTIES:\n:ID: p-garden\n:END:\n** NEXT Buy seeds\n");
        GtdSettings settings;
        settings.workspaces.append(Workspace{QStringLiteral("default"), root});
        GtdStore store(settings);
        store.scanAll();

        TaskRowsCache cache;
        cache.prepareCompact(store.model(), fields);
        if (waitFirst)
            cache.waitForPreparation();
        const QHash<QString, QString> prepared = stampsOf(dataOf(cache.compactFilePieces(store.model(), fields, {})));
        ASSERT_EQ(prepared.size(), 2);

        home.writeFile(QStringLiteral("GTD/Inbox.org"), "* TODO Call the bank about the loan\n* NEXT Post the letter\n");
        store.reloadFile(root + QStringLiteral("/Inbox.org"));
        const auto model = store.model();
        const QJsonObject served = dataOf(cache.compactFilePieces(model, fields, {}));
        TaskRowsCache fresh;
        EXPECT_EQ(served, dataOf(fresh.compactFilePieces(model, fields, {})));
        EXPECT_TRUE(titlesOf(served).contains(QStringLiteral("Call the bank about the loan")));

        const QJsonObject changed = dataOf(cache.compactFilePieces(model, fields, prepared));
        EXPECT_EQ(titlesOf(changed), (QStringList{"Call the bank about the loan", "Post the letter"}))
            << "only the edited file's rows";
    }
}

class TaskListPreparationTest : public GtdFixture
{
};

// A real halvornd: a file edited right after the first scan, before any
// request, shows in the first task list asked for in Tarsel's form.
TEST_F(TaskListPreparationTest, TheFirstTaskListShowsAnEditMadeRightAfterTheScan)
{
    writeTree();
    start({});
    ASSERT_TRUE(daemon->isReady());
    const QByteArray before = read(QStringLiteral("Inbox.org"));
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(home->writeFile(QStringLiteral("Documents/GTD/Inbox.org"), before + "* TODO Added just now\n"));
    const QJsonObject data =
        ok(QStringLiteral("tasks"), {{QStringLiteral("fields"), QJsonArray::fromStringList(TaskListFields::names())},
                                     {QStringLiteral("known"), QJsonObject()}})
            .toObject();
    EXPECT_TRUE(titlesOf(data).contains(QStringLiteral("Added just now")));
}
