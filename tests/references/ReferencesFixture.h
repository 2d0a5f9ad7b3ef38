/*
 * Gives a test a temporary home with a known GTD tree and a running halvornd that serves it.
 * start() writes the org files first and launches halvornd after that; the accessors then offer
 * two views of the result, the file on disk and halvornd's own answer. A test has to call start()
 * and check it before using the daemon. The tests rely on the exact ids, dates and counts in the
 * tree, so a change to the text here changes their expected rows.
 */
#pragma once

#include "support/DaemonUnderTest.h"
#include "support/TempHome.h"

#include <QApplication>
#include <QDir>
#include <QJsonObject>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

// A small GTD tree with references in every section, two areas, a project
// with active and finished tasks, served by our real halvornd in a
// temporary home.
class ReferencesFixture
{
public:
    // These ids repeat the :ID: lines of the kitchen tree in start() and have to change together
    // with them.
    static constexpr const char *nextTaskId = "task-next-quote";
    static constexpr const char *todoTaskId = "task-todo-measure";
    static constexpr const char *somedayTaskId = "task-someday-tiles";
    static constexpr const char *projectId = "proj-kitchen";

    ReferencesFixture() = default;
    ~ReferencesFixture()
    {
        // There is no daemon if start() was never called or could not write the tree.
        if (m_daemon)
            m_daemon->stop();
    }

    // False (with a reason in error()) when halvornd did not start.
    bool start()
    {
        // Two references are in the inbox, one is filed and one archived. The shed has no modified
        // date, so it sorts by its creation in February and comes after the tiles from April.
        const QByteArray references =
            "* Home insurance policy                                           :home:paper:\n"
            ":PROPERTIES:\n:ID:            ref-policy\n:REF_TYPE:      file\n"
            ":REF_URI:       file:///home/user/Documents/policy.pdf\n:REF_STATUS:    filed\n"
            ":AREA:          home\n:CREATED:       [2024-03-05 Tue 10:12]\n:MODIFIED:      [2024-03-06 Wed 09:00]\n"
            ":BROKEN:        t\n:BROKEN_REASON: File not found\n:END:\n"
            "* Tile catalogue\n"
            ":PROPERTIES:\n:ID:            ref-tiles\n:REF_TYPE:      url\n"
            ":REF_URI:       https://tiles.example.org/catalogue\n:REF_STATUS:    inbox\n"
            ":PROJECT:       proj-kitchen\n:REF_TASKS:     task-next-quote\n"
            ":CREATED:       [2024-04-01 Mon 08:00]\n:MODIFIED:      [2024-04-02 Tue 08:00]\n:END:\n"
            "* Idea for the garden shed                                    :garden:diy:wood:tools:\n"
            ":PROPERTIES:\n:ID:            ref-shed\n:REF_TYPE:      note\n:REF_STATUS:    inbox\n"
            ":CREATED:       [2024-02-01 Thu 08:00]\n:END:\n"
            "Cedar cladding, green roof.\n"
            "* Old lease\n"
            ":PROPERTIES:\n:ID:            ref-lease\n:REF_TYPE:      file\n"
            ":REF_URI:       file:///home/user/lease.pdf\n:REF_STATUS:    archived\n"
            ":CREATED:       [2023-01-01 Sun 08:00]\n:END:\n";
        const QByteArray kitchen = "* PROJECT Kitchen renovation\n:PROPERTIES:\n:ID: proj-kitchen\n:END:\n"
                                   "** NEXT Get a quote from the carpenter\n:PROPERTIES:\n:ID: task-next-quote\n:END:\n"
                                   "** TODO Measure the walls\n:PROPERTIES:\n:ID: task-todo-measure\n:END:\n"
                                   "** SOMEDAY Italian tiles\n:PROPERTIES:\n:ID: task-someday-tiles\n:END:\n"
                                   "** DONE Clear the cupboards\n";
        // The chain stops at the first file that cannot be written, before any halvornd is
        // started.
        if (!m_home.writeFile(QStringLiteral("Documents/GTD/References.org"), references)
            || !m_home.writeFile(QStringLiteral("Documents/GTD/Areas/Home/Kitchen.org"), kitchen)
            || !m_home.writeFile(QStringLiteral("Documents/GTD/Areas/Work/Tasks.org"), "* TODO Send report\n")
            || !m_home.writeFile(QStringLiteral("Documents/GTD/Inbox.org"), "* TODO Call Ann\n")) {
            m_error = QStringLiteral("could not write the tree");
            return false;
        }
        m_daemon = DaemonUnderTest::halvornd(m_home);
        if (!m_daemon->isReady()) {
            m_error = m_daemon->error();
            return false;
        }
        return true;
    }

    QString error() const { return m_error; }
    TempHome &home() { return m_home; }
    // Valid only once start() has got as far as launching halvornd; before that the pointer is
    // null.
    DaemonUnderTest &daemon() { return *m_daemon; }
    QString referencesOrg() const
    {
        return QString::fromUtf8(m_home.readFile(QStringLiteral("Documents/GTD/References.org")));
    }
    // halvornd's reference list, as a map from id to object.
    QJsonObject referenceById(const QString &id)
    {
        // Asks halvornd anew on each call, so the answer shows its present state and not what a
        // view has loaded.
        const QJsonObject reply = m_daemon->query(QJsonObject{{"module", "gtd"}, {"cmd", "references"}});
        for (const QJsonValue &entry : reply.value("data").toObject().value("references").toArray()) {
            if (entry.toObject().value("ref_id").toString() == id)
                return entry.toObject();
        }
        // An unknown id gives an empty object, which the tests read as "no longer there". A reply
        // without data ends here too.
        return {};
    }

private:
    // Declared before the daemon and so destroyed after it: the home outlives the process working
    // in it.
    TempHome m_home;
    std::unique_ptr<DaemonUnderTest> m_daemon;
    QString m_error;
};

// Writes a picture of the widget into the build folder's screenshots/ for
// people to look at (never compared).
inline void referencesScreenshot(QWidget *widget, const QString &name)
{
    QDir().mkpath(QStringLiteral(TARSEL_SCREENSHOT_DIR));
    const QString path = QStringLiteral(TARSEL_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
}
