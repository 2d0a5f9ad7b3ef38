// Files with keyword lines of their own, read as org reads them: their
// `#+TODO:`/`#+SEQ_TODO:`/`#+TYP_TODO:` lines (and those of a local setup
// file) replace the configured keywords, completing writes the file's own
// done keyword, a state the file does not declare is refused, and archived
// and COMMENT trees are left out as org's agenda leaves them out.
#include "GtdFixture.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Archived trees (tagged ARCHIVE, exactly so), COMMENT trees, and headings
// org reads otherwise than by their first look: a keyword alone, a priority
// cookie without a blank after it.
const QByteArray kArchivedTree = "* PROJECT Old move :home:ARCHIVE:\n:PROPERTIES:\n:ID: h-old\n:END:\n"
                                 "** NEXT Pack boxes\n:PROPERTIES:\n:ID: h-pack\n:END:\n"
                                 "*** TODO Buy tape\nDEADLINE: <2030-01-02 Wed>\n";
const QByteArray kCommentTrees = "** COMMENT Drafts\n"
                                 "*** WAITING Reply from Ann\n"
                                 "**** DONE Asked\n"
                                 "** TODO COMMENT commented task\n:PROPERTIES:\n:ID: k-comment\n:END:\n"
                                 "** NEXT [#A] COMMENT\n";
const QByteArray kHidden = kArchivedTree + "* Notes :ARCHIVES:\n"
                           "** TODO Still open\n:PROPERTIES:\n:ID: h-open\n:END:\n" + kCommentTrees
                           + "** TODO COMMENTARY on things\n:PROPERTIES:\n:ID: k-commentary\n:END:\n"
                             "* TODO [#B]Tight cookie\n:PROPERTIES:\n:ID: h-tight\n:END:\n"
                             "* TODO\n:PROPERTIES:\n:ID: h-bare\n:END:\n"
                             "* Lower case :archive:\n** SOMEDAY Lower-case tag\n";

class GtdKeywordFilesTest : public GtdFixture
{
protected:
    void SetUp() override
    {
        GtdFixture::SetUp();
        home->writeFile(QStringLiteral("Documents/GTD/Projects/review.org"),
                        "#+TODO: REVIEW(r) FIXME(f@/!) | DONE(d!)\n"
                        "* TODO Items\n"
                        "* REVIEW Check the draft\n:PROPERTIES:\n:ID: k-review\n:END:\n"
                        "* DONE Checked\n:PROPERTIES:\n:ID: k-checked\n:END:\n");
        home->writeFile(QStringLiteral("Documents/GTD/Projects/finished.org"),
                        "#+TODO: TODO | FINISHED\n"
                        "* TODO Write report\n:PROPERTIES:\n:ID: k-report\n:END:\n"
                        "* FINISHED Old report\n:PROPERTIES:\n:ID: k-old\n:END:\n"
                        "* NEXT Not a keyword here\n");
        home->writeFile(QStringLiteral("Documents/GTD/Projects/plain-project.org"),
                        "#+TODO: PROJECT TODO | DONE\n* PROJECT Plain\n:PROPERTIES:\n:ID: k-proj\n:END:\n");
        // Members of projects (by their PROJECT property) in files whose done
        // keywords are not DONE.
        home->writeFile(QStringLiteral("Documents/GTD/Projects/shed.org"),
                        "#+TODO: TODO | FINISHED\n"
                        "* TODO Sweep\n:PROPERTIES:\n:ID: k-sweep\n:PROJECT: k-proj\n:END:\n"
                        "* FINISHED Sort tools\n:PROPERTIES:\n:ID: k-tools\n:PROJECT: k-proj\n:END:\n");
        home->writeFile(QStringLiteral("Documents/GTD/Projects/letters.org"),
                        "#+TODO: PROJECT | DONE\n* PROJECT Letters\n:PROPERTIES:\n:ID: k-letters\n:END:\n");
        home->writeFile(QStringLiteral("Documents/GTD/Projects/letters-seq.org"),
                        "#+SEQ_TODO: A B\n"
                        "* A Draft\n:PROPERTIES:\n:ID: k-draft\n:PROJECT: k-letters\n:END:\n"
                        "* B Sent\n:PROPERTIES:\n:ID: k-sent\n:PROJECT: k-letters\n:END:\n");
        home->writeFile(QStringLiteral("Documents/GTD/Projects/seq.org"),
                        "#+SEQ_TODO: TODO1 TODO2\n"
                        "* TODO1 First\n:PROPERTIES:\n:ID: k-first\n:END:\n");
        home->writeFile(QStringLiteral("Documents/GTD/Projects/two.org"),
                        "#+TODO: TODO | DONE\n#+TYP_TODO: ASK | ANSWERED\n"
                        "* ASK Who pays\n:PROPERTIES:\n:ID: k-ask\n:END:\n");
        // A setup file outside the GTD folder that names another one; a
        // remote one is not fetched.
        home->writeFile(QStringLiteral("org-setup/keywords.setup"),
                        "#+TODO: PLAN ACT | ACTED\n#+SETUPFILE: more.setup\n");
        home->writeFile(QStringLiteral("org-setup/more.setup"), "#+TODO: ASK | ASKED\n#+SETUPFILE: keywords.setup\n");
        home->writeFile(QStringLiteral("Documents/GTD/Projects/setup.org"),
                        "#+SETUPFILE: \"../../../org-setup/keywords.setup\"\n"
                        "#+SETUPFILE: https://example.invalid/remote.setup\n"
                        "* PLAN Garden\n:PROPERTIES:\n:ID: k-garden\n:END:\n"
                        "* ASKED Question\n:PROPERTIES:\n:ID: k-question\n:END:\n"
                        "* TODO Not here either\n");
        // Keyword lines inside verbatim blocks, in a file and in a setup
        // file: text, not settings.
        home->writeFile(QStringLiteral("Documents/GTD/Projects/sample.org"),
                        "#+begin_src org\n#+TODO: FOO | BAR\n#+FILETAGS: :ARCHIVE:\n#+end_src\n"
                        "* FOO Sample heading\n"
                        "* TODO plain task\n:PROPERTIES:\n:ID: k-plain\n:END:\n");
        home->writeFile(QStringLiteral("Documents/GTD/Projects/latex.org"),
                        "Notes\n\\begin{verbatim}\n#+TODO: TEX | DONETEX\n\\end{verbatim}\n"
                        "* TEX Plain heading\n"
                        "* TODO Real task\n:PROPERTIES:\n:ID: k-real\n:END:\n");
        home->writeFile(QStringLiteral("org-setup/blocks.setup"),
                        "#+begin_example\n#+TODO: NOPE | GONE\n#+end_example\n#+TODO: LOOK | SEEN\n"
                        "\\begin{comment}\n#+TODO: TEXNOPE\n\\end{comment}\n");
        home->writeFile(QStringLiteral("Documents/GTD/Projects/setup-blocks.org"),
                        "#+SETUPFILE: ../../../org-setup/blocks.setup\n* LOOK Around\n* NOPE Not a task\n"
                        "* TEXNOPE Not one either\n");
        home->writeFile(QStringLiteral("Documents/GTD/Projects/hidden.org"), kHidden);
        home->writeFile(QStringLiteral("Documents/GTD/Projects/archived-file.org"),
                        "#+FILETAGS: :work:ARCHIVE:\n* TODO In an archived file\n* PROJECT Archived with its file\n");
        start();
    }

    // Title -> state of every task listed from one file.
    QMap<QString, QString> tasksOf(const QString &fileName)
    {
        QMap<QString, QString> out;
        for (const QJsonValue &v : ok(QStringLiteral("tasks")).toArray()) {
            const QJsonObject t = v.toObject();
            if (t.value("file").toString().endsWith(QLatin1Char('/') + fileName))
                out.insert(t.value("title").toString(), t.value("state").toString());
        }
        return out;
    }
};

} // namespace

TEST_F(GtdKeywordFilesTest, AFilesOwnKeywordLinesReplaceTheConfiguredOnes)
{
    using Map = QMap<QString, QString>;
    EXPECT_EQ(tasksOf("review.org"), (Map{{"Check the draft", "REVIEW"}, {"Checked", "DONE"}}));
    EXPECT_EQ(tasksOf("finished.org"), (Map{{"Write report", "TODO"}, {"Old report", "FINISHED"}}));
    EXPECT_EQ(tasksOf("seq.org"), (Map{{"First", "TODO1"}}));
    EXPECT_EQ(tasksOf("two.org"), (Map{{"Who pays", "ASK"}}));
    EXPECT_EQ(tasksOf("setup.org"), (Map{{"Garden", "PLAN"}, {"Question", "ASKED"}}));
    // Files without keyword lines keep the configured ones.
    EXPECT_EQ(tasksOf("trip.org"), (Map{{"Plan trip", "PROJECT"}, {"Book hotel", "TODO"}}));
    // A heading in a done keyword of its file is done: completing it changes nothing.
    const QByteArray finished = read(QStringLiteral("Projects/finished.org"));
    const QByteArray setup = read(QStringLiteral("Projects/setup.org"));
    ok(QStringLiteral("complete"), {{"task_id", "k-old"}});
    ok(QStringLiteral("complete"), {{"task_id", "k-question"}});
    EXPECT_EQ(read(QStringLiteral("Projects/finished.org")), finished);
    EXPECT_EQ(read(QStringLiteral("Projects/setup.org")), setup);
}

TEST_F(GtdKeywordFilesTest, CompletingWritesTheFilesOwnDoneKeyword)
{
    struct Case
    {
        const char *id, *file, *before, *after;
    };
    for (const Case &c : {Case{"k-report", "finished.org", "* TODO Write report\n", "* FINISHED Write report\nCLOSED: [NOW]\n"},
                          Case{"k-first", "seq.org", "* TODO1 First\n", "* TODO2 First\nCLOSED: [NOW]\n"},
                          Case{"k-review", "review.org", "* REVIEW Check the draft\n", "* DONE Check the draft\nCLOSED: [NOW]\n"},
                          Case{"k-ask", "two.org", "* ASK Who pays\n", "* ANSWERED Who pays\nCLOSED: [NOW]\n"},
                          Case{"k-garden", "setup.org", "* PLAN Garden\n", "* ACTED Garden\nCLOSED: [NOW]\n"}}) {
        SCOPED_TRACE(c.id);
        const QByteArray before = read(QStringLiteral("Projects/") + c.file);
        ok(QStringLiteral("complete"), {{"task_id", c.id}});
        EXPECT_EQ(readNormalised(QStringLiteral("Projects/") + c.file), QByteArray(before).replace(c.before, c.after));
        EXPECT_FALSE(task(c.id).value("completed_at").isNull());
    }
}

// Keyword lines inside a src or example block are a sample's text: the file
// keeps the configured keywords and is not archived by them, and completing
// its task writes the configured done keyword beside the sample untouched.
TEST_F(GtdKeywordFilesTest, KeywordLinesInsideVerbatimBlocksAreText)
{
    using Map = QMap<QString, QString>;
    EXPECT_EQ(tasksOf("sample.org"), (Map{{"plain task", "TODO"}}));
    EXPECT_EQ(tasksOf("setup-blocks.org"), (Map{{"Around", "LOOK"}}));
    const QByteArray before = read(QStringLiteral("Projects/sample.org"));
    ok(QStringLiteral("complete"), {{"task_id", "k-plain"}});
    EXPECT_EQ(readNormalised(QStringLiteral("Projects/sample.org")),
              QByteArray(before).replace("* TODO plain task\n", "* DONE plain task\nCLOSED: [NOW]\n"));
    // The same in a LaTeX environment.
    EXPECT_EQ(tasksOf("latex.org"), (Map{{"Real task", "TODO"}}));
    const QByteArray latex = read(QStringLiteral("Projects/latex.org"));
    ok(QStringLiteral("complete"), {{"task_id", "k-real"}});
    EXPECT_EQ(readNormalised(QStringLiteral("Projects/latex.org")),
              QByteArray(latex).replace("* TODO Real task\n", "* DONE Real task\nCLOSED: [NOW]\n"));
}

// A heading in one of its file's done keywords (FINISHED; B, the last of a
// sequence without "|") counts as done in gtd metrics and in its project's
// counts, before and after a completion.
TEST_F(GtdKeywordFilesTest, DoneCountsFollowTheFilesOwnDoneKeywords)
{
    auto project = [&](const QString &id) {
        for (const QJsonValue &v : ok(QStringLiteral("projects")).toArray())
            if (v.toObject().value("id").toString() == id)
                return v.toObject();
        return QJsonObject();
    };
    struct Case
    {
        const char *project, *task;
    };
    for (const Case &c : {Case{"k-proj", "k-sweep"}, Case{"k-letters", "k-draft"}}) {
        SCOPED_TRACE(c.task);
        const QJsonObject before = project(c.project);
        ASSERT_FALSE(before.isEmpty());
        EXPECT_EQ(before.value("task_count").toInt(), 2);
        EXPECT_EQ(before.value("completed_count").toInt(), 1);
        const QJsonObject metricsBefore = ok(QStringLiteral("metrics")).toObject();
        ok(QStringLiteral("complete"), {{"task_id", c.task}});
        EXPECT_EQ(project(c.project).value("completed_count").toInt(), 2);
        const QJsonObject metricsAfter = ok(QStringLiteral("metrics")).toObject();
        EXPECT_EQ(metricsAfter.value("done").toInt(), metricsBefore.value("done").toInt() + 1);
        EXPECT_EQ(metricsAfter.value("total").toInt(), metricsBefore.value("total").toInt() - 1);
    }
}

// A setup file outside the GTD folder that changes re-reads the files using
// it: the watcher reports the edit, and the next request sees it.
TEST_F(GtdKeywordFilesTest, AChangedSetupFileReReadsTheFilesUsingIt)
{
    daemon.reset();
    start({}); // with its file watcher
    using Map = QMap<QString, QString>;
    EXPECT_EQ(tasksOf("setup.org"), (Map{{"Garden", "PLAN"}, {"Question", "ASKED"}}));
    const int doneBefore = ok(QStringLiteral("metrics")).toObject().value("done").toInt();
    ASSERT_TRUE(home->writeFile(QStringLiteral("org-setup/keywords.setup"),
                                "#+TODO: TODO | PLAN ACTED\n#+SETUPFILE: more.setup\n"));
    EXPECT_EQ(tasksOf("setup.org"), (Map{{"Garden", "PLAN"}, {"Question", "ASKED"}, {"Not here either", "TODO"}}));
    EXPECT_EQ(ok(QStringLiteral("metrics")).toObject().value("done").toInt(), doneBefore + 1);
    // A file without setup files is not touched by it.
    EXPECT_EQ(tasksOf("review.org"), (Map{{"Check the draft", "REVIEW"}, {"Checked", "DONE"}}));
}

// NEXT, WAITING or CANCELLED in a file that does not declare them would be a
// plain word to org: refused with a clear error, nothing written.
TEST_F(GtdKeywordFilesTest, AStateTheFileDoesNotDeclareIsRefused)
{
    const QByteArray before = read(QStringLiteral("Projects/finished.org"));
    const std::vector<std::pair<const char *, QJsonObject>> requests = {
        {"update", {{"task_id", "k-report"}, {"state", "NEXT"}}},
        {"cancel", {{"task_id", "k-report"}}},
        {"clarify", {{"task_id", "k-report"}, {"state", "WAITING"}}},
    };
    for (const auto &[cmd, params] : requests) {
        SCOPED_TRACE(cmd);
        const QJsonObject r = reply(QString::fromLatin1(cmd), params);
        EXPECT_FALSE(r.value("success").toBool());
        EXPECT_EQ(r.value("code").toString(), "unsupported");
        EXPECT_TRUE(r.value("error").toString().contains("TODO | FINISHED")) << r.value("error").toString().toStdString();
    }
    EXPECT_EQ(read(QStringLiteral("Projects/finished.org")), before);
    // Nor is an entry moved into such a file with a keyword it does not declare.
    const QByteArray project = read(QStringLiteral("Projects/plain-project.org"));
    const QJsonObject moved = reply(QStringLiteral("refile_task"), {{"task_id", "t-paint"}, {"project_id", "k-proj"}});
    EXPECT_EQ(moved.value("code").toString(), "unsupported");
    EXPECT_EQ(read(QStringLiteral("Projects/plain-project.org")), project);
    EXPECT_EQ(task("t-paint").value("state").toString(), "NEXT");
    ok(QStringLiteral("refile_task"), {{"task_id", "t-milk"}, {"project_id", "k-proj"}});
    EXPECT_TRUE(read(QStringLiteral("Projects/plain-project.org")).contains("** TODO Buy milk\n"));
    // A declared state is fine.
    ok(QStringLiteral("update"), {{"task_id", "k-old"}, {"state", "TODO"}});
    EXPECT_TRUE(read(QStringLiteral("Projects/finished.org")).contains("* TODO Old report\n:PROPERTIES:"));
}

// Org's agenda skips archived trees and COMMENT trees, heading and subtree:
// none of their headings is a task, a project or a count, and their files
// stay as they are.
TEST_F(GtdKeywordFilesTest, ArchivedAndCommentTreesAreNoTasksProjectsOrCounts)
{
    using Map = QMap<QString, QString>;
    EXPECT_EQ(tasksOf("hidden.org"), (Map{{"Still open", "TODO"}, {"COMMENTARY on things", "TODO"},
                                          {"Tight cookie", "TODO"}, {"Lower-case tag", "SOMEDAY"}}));
    EXPECT_EQ(task("h-tight").value("priority").toString(), "B");
    EXPECT_TRUE(tasksOf("archived-file.org").isEmpty());
    for (const QJsonValue &p : ok(QStringLiteral("projects")).toArray()) {
        const QString title = p.toObject().value("title").toString();
        EXPECT_NE(title, "Old move");
        EXPECT_NE(title, "Archived with its file");
    }
    // A change next to them keeps them byte for byte.
    const QByteArray before = read(QStringLiteral("Projects/hidden.org"));
    ok(QStringLiteral("complete"), {{"task_id", "h-open"}});
    EXPECT_EQ(readNormalised(QStringLiteral("Projects/hidden.org")),
              QByteArray(before).replace("** TODO Still open\n", "** DONE Still open\nCLOSED: [NOW]\n"));
    // Every count is what it is without those trees.
    QJsonObject metrics = ok(QStringLiteral("metrics")).toObject();
    ASSERT_EQ(daemon->stop(), 0);
    daemon.reset();
    home->writeFile(QStringLiteral("Documents/GTD/Projects/hidden.org"),
                    read(QStringLiteral("Projects/hidden.org")).replace(kArchivedTree, "").replace(kCommentTrees, ""));
    home->writeFile(QStringLiteral("Documents/GTD/Projects/archived-file.org"), "#+FILETAGS: :work:ARCHIVE:\n");
    start();
    QJsonObject without = ok(QStringLiteral("metrics")).toObject();
    for (const char *key : {"updated_at", "started_at", "generation"}) {
        metrics.remove(key);
        without.remove(key);
    }
    EXPECT_EQ(QJsonDocument(metrics).toJson(), QJsonDocument(without).toJson());
}

// Tags keep every character org allows in them (@, #, %), as written.
TEST_F(GtdKeywordFilesTest, TagsKeepTheirAtHashAndPercent)
{
    ok(QStringLiteral("update"), {{"task_id", "t-milk"}, {"tags", QJsonArray{"@phone", "#urgent", "50%", "two words"}}});
    EXPECT_TRUE(read(QStringLiteral("Inbox.org")).startsWith("#+TITLE: Inbox\n* TODO Buy milk :@phone:#urgent:50%:two_words:\n"));
    EXPECT_EQ(task("t-milk").value("tags").toArray(), (QJsonArray{"@phone", "#urgent", "50%", "two_words"}));
}
