/*
 * Puts a known checklist template on disk before each test and gives tests short ways to send
 * checklist commands and inspect the files they leave. cl and clReply add the module name to the
 * GTD fixture's ok and reply; itemIds builds on cl, while snapshot reads the tree directly. Tests
 * call start() themselves after SetUp, then compare snapshots or exact bytes around a command,
 * passing text with fresh stamps through normalised first.
 */
#include "ChecklistFixture.h"

#include <QDate>
#include <QDirIterator>
#include <QRegularExpression>

// Only the inbox item has an :ID: of its own, so a test can see which other headings a command
// gives one.
const char *const ChecklistFixture::weeklyReview =
    "#+TITLE: Weekly review\n"
    "#+CHECKLIST_ID: 3d0e5a8c-5d0a-4b61-9c6f-1f7b0c2a4e77\n"
    "#+ICON: \xF0\x9F\x97\x93\n"
    "#+DESCRIPTION: Get clear, get current, get creative\n"
    "#+ARCHIVED: nil\n"
    "\n"
    "* Get clear\n"
    "** Collect loose papers and materials\n"
    "** Get inbox to zero\n"
    ":PROPERTIES:\n"
    ":ID:       8a1f-inbox\n"
    ":TYPE:     dynamic\n"
    ":QUERY:    gtd metrics inbox\n"
    ":END:\n"
    "** Empty your head\n"
    "- [ ] Projects started or waiting\n"
    "- [ ] Calls to return\n"
    "* Get current\n"
    "** Review upcoming calendar                                          :optional:\n"
    "* Travel                                                             :branch:\n"
    ":PROPERTIES:\n"
    ":REPEATABLE:   t\n"
    ":SUGGESTED_BY: 8a1f-inbox\n"
    ":END:\n"
    "When the week holds a trip.\n"
    "** Book transport\n"
    "** Pack documents\n";

void ChecklistFixture::SetUp()
{
    GtdFixture::SetUp();
    home->writeFile(QStringLiteral("Documents/GTD/Checklists/weekly-review.org"), weeklyReview);
}

QJsonObject ChecklistFixture::clReply(const QString &cmd, const QJsonObject &params)
{
    return reply(cmd, params, QStringLiteral("checklist"));
}

QJsonValue ChecklistFixture::cl(const QString &cmd, const QJsonObject &params)
{
    return ok(cmd, params, QStringLiteral("checklist"));
}

QHash<QString, QString> ChecklistFixture::itemIds(const QString &checklist)
{
    QHash<QString, QString> ids;
    const QJsonArray items = cl(QStringLiteral("get"), {{QStringLiteral("id"), checklist}})
                                 .toObject().value(QStringLiteral("items")).toArray();
    for (const QJsonValue &v : items)
        ids.insert(v.toObject().value(QStringLiteral("title")).toString(), v.toObject().value(QStringLiteral("id")).toString());
    return ids;
}

QHash<QString, QByteArray> ChecklistFixture::snapshot() const
{
    QHash<QString, QByteArray> files;
    // Keys are what remains after cutting the root's length off each path, so the root must end in
    // a slash to give Projects/trip-prep.org.
    const QString root = gtd(QString());
    QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(path.mid(root.size()), read(path.mid(root.size())));
    }
    return files;
}

QByteArray ChecklistFixture::normalised(QByteArray bytes)
{
    QString text = QString::fromUtf8(bytes);
    const QDate today = QDate::currentDate();
    // A day either side is covered, so a stamp still matches when midnight falls between writing
    // and checking.
    for (const QDate d : {today.addDays(-1), today, today.addDays(1)}) {
        const QString day = d.toString(QStringLiteral("yyyy-MM-dd"));
        text.replace(QRegularExpression(QStringLiteral(R"(\[%1 \w{3} \d\d:\d\d\])").arg(day)), QStringLiteral("[NOW]"));
        text.replace(QRegularExpression(QStringLiteral(R"(— %1 \w{3} \d\d:\d\d)").arg(day)), QStringLiteral("— NOW"));
    }
    return text.toUtf8();
}
