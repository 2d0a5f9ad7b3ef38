/*
 * Checks the settings store behind Defaults::standard() against the JSON file it keeps in the home
 * folder. Each case makes a TempHome first, so the store works on a throwaway file, and most
 * compare three views of a setting: the typed getters, the file's contents and the change signal.
 * sync() brings memory to disk, and resetForTesting() makes the next reads come from the file
 * again. The later cases cover files that do not parse, writes without the main event loop, a
 * change of home, and file attributes.
 */
#include "platform/Defaults.h"
#include "support/TempHome.h"
#include "support/UserAttributes.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>

namespace {
const QString kFile = QStringLiteral(".config/tarsel/defaults.json");

// Which typed getters see the value stored under `key`.
QString presentAs(const Defaults &d, const QString &key)
{
    QStringList seen;
    if (d.string(key)) seen << QStringLiteral("string");
    // Tests that a value is present, not that it is true: the stored false under "flag" must still
    // add "boolean".
    if (d.boolean(key)) seen << QStringLiteral("boolean");
    if (d.integer(key)) seen << QStringLiteral("integer");
    if (d.number(key)) seen << QStringLiteral("number");
    if (d.stringList(key)) seen << QStringLiteral("stringList");
    if (d.map(key)) seen << QStringLiteral("map");
    // The names come out in the order of the checks above, so 7 gives "integer number", and a key
    // no getter accepts gives an empty string.
    return seen.join(QLatin1Char(' '));
}
} // namespace

TEST(Defaults, ValueOfAnotherTypeCountsAsAbsentBeforeAndAfterReload)
{
    TempHome home;
    Defaults &d = Defaults::standard();
    struct Case
    {
        const char *key;
        QVariant value;
        const char *seenAs;
    };
    // Text that looks like a number stays text, a whole number is also readable as a number but
    // 2.5 is not an integer, and a list holding anything besides strings is seen by no getter.
    const Case cases[] = {
        {"text", QStringLiteral("hello"), "string"},
        {"numeric.text", QStringLiteral("12"), "string"},
        {"flag", false, "boolean"},
        {"count", qint64(5000000000LL), "integer number"},
        {"small", 7, "integer number"},
        {"ratio", 2.5, "number"},
        {"names", QStringList{QStringLiteral("a"), QStringLiteral("b")}, "stringList"},
        {"mixed", QVariantList{QStringLiteral("a"), 1}, ""},
        {"settings", QVariantMap{{QStringLiteral("x"), 1}}, "map"},
    };
    for (const Case &c : cases)
        d.setValue(QString::fromLatin1(c.key), c.value);
    for (const Case &c : cases)
        EXPECT_EQ(presentAs(d, QString::fromLatin1(c.key)), QString::fromLatin1(c.seenAs)) << c.key << " in memory";
    EXPECT_EQ(presentAs(d, QStringLiteral("missing")), QString());

    ASSERT_TRUE(d.sync());
    // Without this the second round would only see the values still in memory. `d` is used again
    // afterwards, so the reset has to leave that object usable.
    Defaults::resetForTesting();
    for (const Case &c : cases)
        EXPECT_EQ(presentAs(d, QString::fromLatin1(c.key)), QString::fromLatin1(c.seenAs)) << c.key << " after reload";
    // Five billion does not fit in 32 bits, so a narrower integer anywhere on the way to the file
    // and back would show here.
    EXPECT_EQ(d.integer(QStringLiteral("count")), 5000000000LL);
    EXPECT_EQ(d.stringList(QStringLiteral("names")), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(d.map(QStringLiteral("settings"))->value(QStringLiteral("x")).toInt(), 1);

    // The file is plain JSON with the types kept.
    const QJsonObject json = QJsonDocument::fromJson(home.readFile(kFile)).object();
    EXPECT_TRUE(json.value(QStringLiteral("flag")).isBool());
    EXPECT_EQ(json.value(QStringLiteral("count")).toInteger(), 5000000000LL);
    // toString() gives an empty string for a JSON number, so this fails if the text "12" was
    // stored as 12.
    EXPECT_EQ(json.value(QStringLiteral("numeric.text")).toString(), QStringLiteral("12"));
}

TEST(Defaults, ChangeSignalNamesTheKeyOnlyOnRealChanges)
{
    TempHome home;
    Defaults &d = Defaults::standard();
    QSignalSpy spy(&d, &Defaults::changed);
    // Returns the keys signalled since the last call and empties the spy, so each expectation
    // covers only the steps just before it. No events are processed in between: the signal must
    // come before setValue() or remove() returns.
    auto keys = [&] {
        QStringList out;
        for (const QList<QVariant> &args : spy)
            out << args.at(0).toString();
        spy.clear();
        return out;
    };

    d.setValue(QStringLiteral("a"), 1);
    EXPECT_EQ(keys(), QStringList({QStringLiteral("a")}));
    d.setValue(QStringLiteral("a"), 1);                 // same value: quiet
    EXPECT_EQ(keys(), QStringList());
    d.setValue(QStringLiteral("a"), QStringLiteral("1"));   // another type is a change
    EXPECT_EQ(keys(), QStringList({QStringLiteral("a")}));
    d.remove(QStringLiteral("a"));
    d.remove(QStringLiteral("a"));                      // nothing left to remove
    d.remove(QStringLiteral("never.set"));
    // Three removals, one signal: only the first found a value.
    EXPECT_EQ(keys(), QStringList({QStringLiteral("a")}));
    d.setValue(QStringLiteral("b"), true);
    d.setValue(QStringLiteral("b"), QVariant());        // null removes
    EXPECT_EQ(keys(), QStringList({QStringLiteral("b"), QStringLiteral("b")}));
    EXPECT_FALSE(d.contains(QStringLiteral("b")));
}

TEST(Defaults, UnparsableFileIsNeverOverwritten)
{
    TempHome home;
    const QByteArray broken = "{ \"editor.command\": \"vim\", oops";
    ASSERT_TRUE(home.writeFile(kFile, broken));
    // The broken file has to be in place before the reset, so that the store meets it when it
    // loads.
    Defaults::resetForTesting();
    Defaults &d = Defaults::standard();
    EXPECT_TRUE(d.isFileUnreadable());
    EXPECT_FALSE(d.string(QStringLiteral("editor.command")));

    d.setValue(QStringLiteral("theme"), QStringLiteral("dark"));
    EXPECT_EQ(d.string(QStringLiteral("theme")), QStringLiteral("dark"));   // kept for this run
    // The change lives in memory only, and sync() must report that it was not written.
    EXPECT_FALSE(d.sync());
    EXPECT_EQ(home.readFile(kFile), broken);

    // A file broken by hand while we run is not replaced either.
    ASSERT_TRUE(home.writeFile(kFile, "{\"a\":1}"));
    // Loading a file that parses must also clear the unreadable state left by the broken one.
    Defaults::resetForTesting();
    EXPECT_FALSE(d.isFileUnreadable());
    EXPECT_EQ(d.integer(QStringLiteral("a")), 1);
    // The last load succeeded, so the state remembered from it says nothing about this damage; it
    // can only be noticed by looking at the file again before writing.
    ASSERT_TRUE(home.writeFile(kFile, broken));
    d.setValue(QStringLiteral("b"), 2);
    d.sync();
    Defaults::resetForTesting();   // also syncs what is pending
    EXPECT_EQ(home.readFile(kFile), broken);
}

// A change is written to the file off the main thread: it reaches the file
// while the main thread's event loop does not run (the write with its flush
// to disk used to run there, holding the window), and a burst of changes
// ends with all of them in the file.
TEST(Defaults, ChangesReachTheFileWithoutTheMainThreadsEventLoop)
{
    TempHome home;
    Defaults::resetForTesting();
    Defaults &d = Defaults::standard();
    // Reads the file afresh on each call. Text that does not parse gives an empty object, so the
    // polling below simply tries again.
    const auto stored = [&]() -> QJsonObject { return QJsonDocument::fromJson(home.readFile(kFile)).object(); };
    // Sleeps instead of processing events, so a write that depended on the main thread's loop
    // would never happen and the wait would end false after ten seconds.
    const auto waitWithoutEvents = [](const std::function<bool()> &done) {
        QElapsedTimer timer;
        timer.start();
        while (!done() && timer.elapsed() < 10000)
            QThread::msleep(5);
        return done();
    };
    d.setValue(QStringLiteral("tasks.viewMode"), QStringLiteral("kanban"));
    EXPECT_TRUE(waitWithoutEvents([&] { return stored().value("tasks.viewMode") == QStringLiteral("kanban"); }));
    // The values run from 0 to 49, so 49 is the one that must remain in the file.
    for (int i = 0; i < 50; ++i)
        d.setValue(QStringLiteral("count"), i);
    d.remove(QStringLiteral("tasks.viewMode"));
    EXPECT_TRUE(waitWithoutEvents([&] {
        // One snapshot serves both conditions: the last count and the removal have to be in the
        // file together, while earlier states of the burst just keep the wait going.
        const QJsonObject o = stored();
        return o.value("count") == 49 && !o.contains("tasks.viewMode");
    }));
    EXPECT_EQ(d.integer(QStringLiteral("count")), 49);
    // Done while `home` still exists, since the reset also writes what is pending.
    Defaults::resetForTesting();
}

TEST(Defaults, StoreFollowsHome)
{
    QString firstPath;
    {
        // The inner block destroys the first home before the second is made.
        TempHome first;
        // standard() is called anew at each use here, because the store has to notice that the
        // home has changed.
        Defaults::standard().setValue(QStringLiteral("k"), QStringLiteral("first"));
        ASSERT_TRUE(Defaults::standard().sync());
        firstPath = Defaults::standard().filePath();
        EXPECT_EQ(firstPath, first.filePath(kFile));
        EXPECT_TRUE(QFile::exists(firstPath));
    }
    TempHome second;
    EXPECT_EQ(Defaults::standard().filePath(), second.filePath(kFile));
    // A new path alone is not enough: values loaded for the first home must not carry over.
    EXPECT_FALSE(Defaults::standard().contains(QStringLiteral("k")));
}

// What the user set on defaults.json besides its bytes (an extended
// attribute, an ACL naming another user, the mode the ACL gives) stays
// through a change, which goes through the one file writer.
TEST(Defaults, AChangeKeepsTheFilesAttributesAndACL)
{
    TempHome home;
    Defaults::resetForTesting();
    Defaults &d = Defaults::standard();
    d.setValue(QStringLiteral("theme"), QStringLiteral("light"));
    // The file must exist on disk before attributes can be put on it.
    ASSERT_TRUE(d.sync());
    const QString path = home.filePath(kFile);
    ASSERT_TRUE(UserAttributes::set(path, "origin", "dotfiles")) << std::strerror(errno);
    const QByteArray acl = UserAttributes::xattr(path, "system.posix_acl_access");
    struct stat before {};
    // Taken after the attributes are set, because an ACL's mask shows up in the group bits of the
    // mode.
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);

    d.setValue(QStringLiteral("theme"), QStringLiteral("dark"));
    ASSERT_TRUE(d.sync());
    // Shows that the file was really rewritten; otherwise the attributes would have survived only
    // because nothing happened.
    EXPECT_EQ(QJsonDocument::fromJson(home.readFile(kFile)).object().value("theme"), QStringLiteral("dark"));
    EXPECT_EQ(UserAttributes::xattr(path, "user.origin"), QByteArray("dotfiles"));
    EXPECT_EQ(UserAttributes::xattr(path, "system.posix_acl_access").toHex(), acl.toHex());
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    Defaults::resetForTesting();
}
