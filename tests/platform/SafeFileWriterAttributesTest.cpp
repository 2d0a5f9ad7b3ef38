// What a user set on a file besides its bytes survives our replaces, a file
// made read-only is not written, and a failed write leaves no temporary
// file. Root may change owners and ignores folder permissions, so what only
// an ordinary user meets runs in a child that has become `nobody`.
#include "platform/SafeFileWriter.h"
#include "platform/SystemLog.h"
#include "support/UserAttributes.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using O = SafeFileWriter::Outcome;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

QByteArray local(const QString &path)
{
    return QFile::encodeName(path);
}

void writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QByteArray("<missing>");
    return f.readAll();
}

QStringList namesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray xattr(const QString &path, const char *name)
{
    return UserAttributes::xattr(path, name);
}

QByteArray aclGivingUser(uid_t user)
{
    return UserAttributes::aclGivingUser(user);
}

// Runs `body` in a child that has become nobody:nogroup (no other groups);
// what it returns is the child's failure, empty when it had none.
QString asNobody(const std::function<QString()> &body)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return QStringLiteral("no pipe");
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        QString failure;
        if (::setgroups(0, nullptr) != 0 || ::setresgid(kNogroup, kNogroup, kNogroup) != 0
            || ::setresuid(kNobody, kNobody, kNobody) != 0)
            failure = QStringLiteral("cannot become nobody: %1").arg(QString::fromLocal8Bit(std::strerror(errno)));
        else
            failure = body();
        const QByteArray out = failure.toUtf8();
        ::write(pipeFds[1], out.constData(), size_t(out.size()));
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    QByteArray out;
    char buf[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
        out.append(buf, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return QStringLiteral("the child ended with status %1").arg(status);
    return QString::fromUtf8(out);
}

// A folder anybody may write into, as the ordinary user's test needs.
void openToAll(const QTemporaryDir &dir)
{
    ASSERT_EQ(::chmod(local(dir.path()).constData(), 0777), 0);
}

} // namespace

// As root: the owner, group, mode, an extended attribute and the ACL of a
// file of another user are all kept through a replace.
TEST(SafeFileWriterAttributes, OwnerGroupModeAndExtendedAttributesAreKept)
{
    ASSERT_EQ(::geteuid(), 0u) << "run as root: root is what may keep another user's ownership";
    QTemporaryDir dir;
    const QString path = dir.filePath("Inbox.org");
    writeBytes(path, "* TODO a\n");
    const QByteArray acl = aclGivingUser(1234);
    ASSERT_EQ(::chown(local(path).constData(), kNobody, kNogroup), 0);
    ASSERT_EQ(::lsetxattr(local(path).constData(), "user.colour", "blue", 4, 0), 0) << std::strerror(errno);
    ASSERT_EQ(::lsetxattr(local(path).constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0), 0)
        << std::strerror(errno);
    ASSERT_EQ(::chmod(local(path).constData(), 02660), 0);
    const QByteArray aclBefore = xattr(path, "system.posix_acl_access");

    const SafeFileWriter::Result r = SafeFileWriter::replace(path, "* TODO a\n", "* DONE a\n");
    ASSERT_EQ(r.outcome, O::Written) << r.error.toStdString();
    EXPECT_EQ(readBytes(path), QByteArray("* DONE a\n"));
    struct stat st {};
    ASSERT_EQ(::lstat(local(path).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, kNobody);
    EXPECT_EQ(st.st_gid, kNogroup);
    EXPECT_EQ(st.st_mode & 07777, 02660u);
    EXPECT_EQ(xattr(path, "user.colour"), QByteArray("blue"));
    EXPECT_EQ(xattr(path, "system.posix_acl_access").toHex(), aclBefore.toHex());
    EXPECT_EQ(namesIn(dir.path()), QStringList({"Inbox.org"}));
}

// As an ordinary user: what may be kept is kept (the ACL and extended
// attribute of the user's own file); an owner or a group the user cannot
// give a file is said in the log, and the write still goes through.
TEST(SafeFileWriterAttributes, WhatAnOrdinaryUserCannotKeepIsLogged)
{
    ASSERT_EQ(::geteuid(), 0u) << "run as root: the test hands files to nobody";
    struct Case
    {
        const char *name;
        uid_t owner;
        gid_t group;
        const char *logged; // in the warning; "" for none
    };
    const Case cases[] = {
        {"own file", kNobody, kNogroup, ""},
        {"own file of a group not the user's", kNobody, 0, "group 0"},
        {"a file of root everybody may write", 0, 0, "owner 0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        openToAll(dir);
        const QString path = dir.filePath("Inbox.org");
        writeBytes(path, "* TODO a\n");
        const QByteArray acl = aclGivingUser(1234);
        ASSERT_EQ(::lsetxattr(local(path).constData(), "user.colour", "blue", 4, 0), 0);
        ASSERT_EQ(::lsetxattr(local(path).constData(), "system.posix_acl_access", acl.constData(), size_t(acl.size()), 0), 0);
        ASSERT_EQ(::chown(local(path).constData(), c.owner, c.group), 0);
        ASSERT_EQ(::chmod(local(path).constData(), 0666), 0); // also the ACL's mask and others
        const QByteArray aclBefore = xattr(path, "system.posix_acl_access");

        const QString failure = asNobody([&]() -> QString {
            QStringList warnings;
            SystemLog::alsoWriteTo([&](SystemLog::Level level, const QString &line) {
                if (level >= SystemLog::Level::Warning)
                    warnings << line;
            });
            const SafeFileWriter::Result r = SafeFileWriter::replace(path, "* TODO a\n", "* DONE a\n");
            if (r.outcome != O::Written)
                return QStringLiteral("not written: %1").arg(r.error);
            if (QByteArray(c.logged).isEmpty() != warnings.isEmpty()
                || (!warnings.isEmpty() && !warnings.join(' ').contains(QLatin1String(c.logged))))
                return QStringLiteral("logged: [%1]").arg(warnings.join(QStringLiteral(" | ")));
            return QString();
        });
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_EQ(readBytes(path), QByteArray("* DONE a\n"));
        struct stat st {};
        ASSERT_EQ(::lstat(local(path).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666u);
        EXPECT_EQ(st.st_gid, c.owner == kNobody ? c.group == 0 ? kNogroup : c.group : kNogroup);
        EXPECT_EQ(xattr(path, "user.colour"), QByteArray("blue"));
        EXPECT_EQ(xattr(path, "system.posix_acl_access").toHex(), aclBefore.toHex());
        EXPECT_EQ(namesIn(dir.path()), QStringList({"Inbox.org"}));
    }
}

// A file its owner made read-only is not written, by root either, and the
// answer says why; an ordinary user does not take over a file of another
// user they may not write, though the folder would let them replace it.
TEST(SafeFileWriterAttributes, AFileThatMayNotBeWrittenIsRefusedWithTheReason)
{
    ASSERT_EQ(::geteuid(), 0u) << "run as root: root must be refused too";
    struct Case
    {
        const char *name;
        mode_t mode;
        uid_t owner;
        bool asNobody;
        const char *reason;
    };
    const Case cases[] = {
        {"read-only, root writes", 0444, 0, false, "is read-only"},
        {"read-only to its owner only, root writes", 0466, 0, false, "is read-only"},
        {"read-only, its owner writes", 0444, kNobody, true, "is read-only"},
        {"another user's, not writable by this one", 0644, 0, true, "not writable by this user"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        openToAll(dir);
        const QString path = dir.filePath("Inbox.org");
        writeBytes(path, "* TODO a\n");
        ASSERT_EQ(::chown(local(path).constData(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(local(path).constData(), c.mode), 0);
        const auto attempt = [&]() -> QString {
            const SafeFileWriter::Result r = SafeFileWriter::replace(path, "* TODO a\n", "* DONE a\n");
            if (r.outcome != O::Failed)
                return QStringLiteral("outcome %1, not Failed").arg(int(r.outcome));
            if (!r.error.contains(QLatin1String(c.reason)) || !r.error.contains(QLatin1String("Inbox.org")))
                return QStringLiteral("reason: %1").arg(r.error);
            return QString();
        };
        const QString failure = c.asNobody ? asNobody(attempt) : attempt();
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_EQ(readBytes(path), QByteArray("* TODO a\n"));
        EXPECT_EQ(namesIn(dir.path()), QStringList({"Inbox.org"}));
    }
}

// The folder is made read-only while a replace runs (a user flipping
// permissions): the write fails and leaves no temporary file. Made during
// the write, the temporary file never gets a name; made just before the
// exchange, it cannot go at once and goes at the next write.
TEST(SafeFileWriterAttributes, AFailedWriteLeavesNoTemporaryFile)
{
    ASSERT_EQ(::geteuid(), 0u) << "run as root: the test hands the folder to nobody";
    for (const SafeFileWriter::Step flipAt : {SafeFileWriter::Step::TemporaryWritten, SafeFileWriter::Step::BeforeExchange}) {
        SCOPED_TRACE(flipAt == SafeFileWriter::Step::TemporaryWritten ? "while written" : "before the exchange");
        QTemporaryDir dir;
        const QString path = dir.filePath("Inbox.org");
        writeBytes(path, "* TODO a\n");
        for (const QString &p : {dir.path(), path})
            ASSERT_EQ(::chown(local(p).constData(), kNobody, kNogroup), 0);
        const QString failure = asNobody([&]() -> QString {
            SafeFileWriter::setStepHookForTests([&](SafeFileWriter::Step step, const QByteArray &) {
                if (step == flipAt)
                    ::chmod(local(dir.path()).constData(), 0555);
            });
            const SafeFileWriter::Result r = SafeFileWriter::replace(path, "* TODO a\n", "* DONE a\n");
            SafeFileWriter::setStepHookForTests(nullptr);
            if (r.outcome != O::Failed)
                return QStringLiteral("outcome %1, not Failed").arg(int(r.outcome));
            QStringList left = namesIn(dir.path());
            if (flipAt == SafeFileWriter::Step::TemporaryWritten && left != QStringList({"Inbox.org"}))
                return QStringLiteral("left at once: %1").arg(left.join(' '));
            ::chmod(local(dir.path()).constData(), 0755);
            const SafeFileWriter::Result next = SafeFileWriter::replace(path, "* TODO a\n", "* DONE a\n");
            if (!next.written())
                return QStringLiteral("the next write: %1").arg(next.error);
            left = namesIn(dir.path());
            if (left != QStringList({"Inbox.org"}))
                return QStringLiteral("left after the next write: %1").arg(left.join(' '));
            return QString();
        });
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_EQ(readBytes(path), QByteArray("* DONE a\n"));
    }
}
