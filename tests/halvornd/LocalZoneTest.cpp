#include "halvornd/store/LocalZone.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <functional>

namespace {

// The TZ variable as a test sets it, put back (and read again by the C
// library) when the test ends.
class TzVariable
{
public:
    TzVariable() : m_had(qEnvironmentVariableIsSet("TZ")), m_old(qgetenv("TZ")) {}
    ~TzVariable()
    {
        if (m_had)
            qputenv("TZ", m_old);
        else
            qunsetenv("TZ");
        tzset();
    }
    void unset() { qunsetenv("TZ"); }
    void set(const char *value) { qputenv("TZ", value); }

private:
    bool m_had;
    QByteArray m_old;
};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A stand-in for the system's zone file, in a folder of the test's own.
struct ZoneFolder
{
    QTemporaryDir dir;
    QString file = dir.path() + QStringLiteral("/localtime");
    QByteArray path = QFile::encodeName(file);
};

} // namespace

// With no TZ, the system's zone file decides: the generation moves when the
// file is replaced (as the system's settings do), rewritten or removed, and
// stays while the file does, so that remembered conversions are kept.
TEST(LocalZoneTest, ZoneFileChangesAreSeenWithoutTz)
{
    struct Change
    {
        const char *name;
        std::function<bool(const ZoneFolder &)> apply;
        bool link = false; // the zone file a link to another, as the system's usually is
    };
    const Change changes[] = {
        {"replaced by another file", [](const ZoneFolder &z) {
             return writeFile(z.dir.path() + QStringLiteral("/next"), "TZif zone of another place")
                 && std::rename(QFile::encodeName(z.dir.path() + QStringLiteral("/next")).constData(), z.path.constData()) == 0;
         }},
        {"rewritten in place", [](const ZoneFolder &z) { return writeFile(z.file, "TZif a longer zone, rewritten"); }},
        {"removed", [](const ZoneFolder &z) { return QFile::remove(z.file); }},
        {"the link moved to another zone", [](const ZoneFolder &z) {
             const QString target = z.dir.path() + QStringLiteral("/Other");
             return writeFile(target, "TZif the other place") && QFile::remove(z.file) && QFile::link(target, z.file);
         }, true},
    };
    TzVariable tz;
    tz.unset();
    for (const Change &change : changes) {
        ZoneFolder zone;
        const QString first = change.link ? zone.dir.path() + QStringLiteral("/First") : zone.file;
        ASSERT_TRUE(writeFile(first, "TZif first zone")) << change.name;
        if (change.link) {
            ASSERT_TRUE(QFile::link(first, zone.file)) << change.name;
        }
        LocalZone local(zone.path, 0);
        const quint64 before = local.generation();
        EXPECT_EQ(local.generation(), before) << change.name << ": the same file, the same zone";
        ASSERT_TRUE(change.apply(zone)) << change.name;
        const quint64 after = local.generation();
        EXPECT_NE(after, before) << change.name;
        EXPECT_EQ(local.generation(), after) << change.name << ": no change after the change was seen";
    }
}

// A TZ value is compared on every call, also between two looks at the file;
// with TZ set the C library keeps the zone it read for that value, and so
// does the generation, whatever happens to the system's file.
TEST(LocalZoneTest, TzChangesAreSeenAtOnceAndANamedZoneIgnoresTheSystemFile)
{
    TzVariable tz;
    ZoneFolder zone;
    ASSERT_TRUE(writeFile(zone.file, "TZif first zone"));
    LocalZone local(zone.path, 3600 * 1000);
    tz.set("UTC");
    const quint64 utc = local.generation();
    ASSERT_TRUE(writeFile(zone.file, "TZif a longer zone, rewritten"));
    EXPECT_EQ(local.generation(), utc);
    tz.set("CET-1CEST,M3.5.0,M10.5.0/3");
    const quint64 cet = local.generation();
    EXPECT_NE(cet, utc);
    tz.unset();
    EXPECT_NE(local.generation(), cet);
}
