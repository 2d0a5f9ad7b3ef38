#include "data/ClientTimeLimitScope.h"
#include "data/DelegateStore.h"
#include "data/HalvornClient.h"
#include "data/HalvornWriteScope.h"
#include "delegates/DelegatesViewModel.h"
#include "support/FakeDaemon.h"
#include "support/TempHome.h"

#include <QJsonArray>
#include <QTest>
#include <gtest/gtest.h>

namespace delegate_writes_test {

namespace {

const QByteArray ok = R"({"success":true,"data":{"id":"x"},"error":null})" "\n";
const QByteArray notFound = R"({"success":false,"error":"Delegate not found: ghost"})" "\n";

QByteArray listOf(const QJsonArray &rows)
{
    return QJsonDocument(QJsonObject{{"success", true}, {"data", rows}}).toJson(QJsonDocument::Compact) + '\n';
}

QJsonObject row(const char *id, const char *name)
{
    return QJsonObject{{"id", id}, {"name", name}, {"area_id", ""}, {"project_ids", QJsonArray{}},
                       {"email_folder_ids", QJsonArray{}}, {"imap_folder_ids", QJsonArray{"mx:me:INBOX"}},
                       {"notes", ""}};
}

} // namespace

// A refused write reaches its caller with halvornd's reason, sends no save,
// and brings halvornd's list back into the cache instead of the patch.
TEST(DelegateStoreWrites, RefusedWritesReportTheReasonAndRestoreTheCache)
{
    TempHome home;
    FakeDaemon daemon(HalvornClient::socketPath());
    ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString();
    daemon.setDefaultReply(ok);
    daemon.setReply("config", "delegates", listOf({row("anna", "Anna")}));
    DelegateStore store;
    store.loadFromDaemon();

    // A refused change: its reason comes back and no save follows.
    daemon.setReply("config", "delegates", notFound);
    std::optional<HalvornOutcome> updated;
    Delegate renamed = *store.getDelegate("anna");
    renamed.name = "Anna B";
    store.updateDelegate(renamed, [&](const HalvornOutcome &outcome) { updated = outcome; });
    EXPECT_EQ(store.getDelegate("anna")->name, "Anna B");   // patched at once
    ASSERT_TRUE(QTest::qWaitFor([&] { return updated.has_value(); }, 20000));
    EXPECT_FALSE(updated->success);
    EXPECT_EQ(updated->error, QString("Delegate not found: ghost"));
    for (const QJsonObject &request : daemon.requestObjects())
        EXPECT_NE(request.value("cmd").toString(), "save");

    // A failed save fails the write too, and the reload puts halvornd's
    // delegates back in place of the patches.
    daemon.setReply("config", "delegates", listOf({row("anna", "Anna")}));
    daemon.setReply("config", "save", R"({"success":false,"error":"Permission denied: config.yaml"})" "\n");
    updated.reset();
    store.updateDelegate(renamed, [&](const HalvornOutcome &outcome) { updated = outcome; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return updated.has_value(); }, 20000));
    EXPECT_EQ(updated->error, QString("Permission denied: config.yaml"));
    EXPECT_EQ(store.getDelegate("anna")->name, "Anna");
    std::optional<HalvornOutcome> deleted;
    // halvornd holds its answers, so the removal is seen before the failed
    // save's reload can bring the delegate back.
    daemon.holdReplies(true);
    store.deleteDelegate("anna", [&](const HalvornOutcome &outcome) { deleted = outcome; });
    EXPECT_FALSE(store.getDelegate("anna"));
    daemon.holdReplies(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return deleted.has_value(); }, 20000));
    EXPECT_FALSE(deleted->success);
    EXPECT_TRUE(store.getDelegate("anna"));

    // The old completions still run, once each, whatever the outcome.
    int plain = 0;
    store.updateDelegate(renamed, [&] { ++plain; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return plain == 1; }, 20000));
}

// A delegate write queued from inside a write scope (as the delegate sheets
// send it) carries the scope's request ids: unanswered, its outcome says so;
// the same change sent again repeats the id, another change does not, and
// a write outside a scope carries none.
TEST(DelegateStoreWrites, AWriteFromAScopeRepeatsItsIdAndSaysWhenUnanswered)
{
    TempHome home;
    FakeDaemon daemon(HalvornClient::socketPath());
    ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString();
    daemon.setDefaultReply(ok);
    daemon.setReply("config", "delegates", listOf({row("anna", "Anna")}));
    const ClientTimeLimitScope limit{ClientTimeLimitScope::Client::Halvorn, std::chrono::milliseconds(600)};
    DelegateStore store;
    store.loadFromDaemon();
    const auto send = [&](const QString &key, const char *name, bool held) {
        if (held)
            daemon.holdReplies(true);
        daemon.clearRequests();
        std::optional<HalvornOutcome> outcome;
        Delegate changed = *store.getDelegate("anna");
        changed.name = QString::fromUtf8(name);
        std::optional<HalvornWriteScope> scope;
        if (!key.isEmpty())
            scope.emplace(key);
        store.addDelegate(changed, [&](const HalvornOutcome &o) { outcome = o; });
        scope.reset();
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 20000));
        daemon.holdReplies(false);
        EXPECT_TRUE(daemon.barrier());
        QString id;
        for (const QJsonObject &request : daemon.requestObjects())
            if (request.value("params").toObject().value("action") == "add")
                id = request.value("request_id").toString();
        return std::pair(outcome.value_or(HalvornOutcome{}), id);
    };
    const auto [first, firstId] = send("sheet-1", "Anna B", true);
    EXPECT_FALSE(first.success);
    EXPECT_TRUE(first.unanswered);
    EXPECT_FALSE(firstId.isEmpty());
    const auto [again, againId] = send("sheet-1", "Anna B", false);
    EXPECT_TRUE(again.success);
    EXPECT_FALSE(again.unanswered);
    EXPECT_EQ(againId, firstId);
    EXPECT_NE(send("sheet-1", "Anna C", false).second, firstId);
    EXPECT_TRUE(send(QString(), "Anna B", false).second.isEmpty());
    limit.restore();
}

// Without an answer from halvornd's mail module the unread counts are
// unknown, and the view model says so instead of showing zeros.
TEST(DelegatesViewModelMail, AMailModuleFailureIsReportedNotCountedAsZero)
{
    TempHome home;
    FakeDaemon daemon(HalvornClient::socketPath());
    ASSERT_TRUE(daemon.isListening()) << daemon.error().toStdString();
    daemon.setDefaultReply(ok);
    daemon.setReply("config", "delegates", listOf({row("anna", "Anna")}));
    daemon.setReply("gtd", "projects", listOf({}));
    daemon.setReply("config", "areas", listOf({}));
    daemon.setReply("mail", "imap_accounts", R"({"success":false,"error":"Mail module unavailable"})" "\n");

    DelegatesViewModel model;
    model.loadData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.hasLoadedMail() && model.hasLoadedDelegates(); }, 20000));
    EXPECT_TRUE(model.mailUnavailable());
    EXPECT_TRUE(model.imapFolders().isEmpty());

    // Once the module answers, the state clears.
    daemon.setReply("mail", "imap_accounts", listOf({}));
    model.loadData();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.mailUnavailable(); }, 20000));
}

} // namespace delegate_writes_test
