#include "platform/RegularFile.h"

#include "support/TempHome.h"

#include <QFile>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

// Only regular files are read; whatever else stands at a path (a FIFO nobody
// writes to, which would block an ordinary open for good, a folder, a
// socket) is refused at once, and a missing file says so.
TEST(RegularFile, ReadsRegularFilesAndRefusesEverythingElseAtOnce)
{
    TempHome home;
    ASSERT_TRUE(home.writeFile(QStringLiteral("plain.org"), "* TODO Plain\n"));
    ASSERT_EQ(::symlink(QFile::encodeName(home.filePath(QStringLiteral("plain.org"))).constData(),
                        QFile::encodeName(home.filePath(QStringLiteral("linked.org"))).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(home.filePath(QStringLiteral("fifo.org"))).constData(), 0644), 0);
    ASSERT_EQ(::mkdir(QFile::encodeName(home.filePath(QStringLiteral("folder.org"))).constData(), 0755), 0);
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const QByteArray sockPath = QFile::encodeName(home.filePath(QStringLiteral("socket.org")));
    ASSERT_LT(size_t(sockPath.size()), sizeof addr.sun_path);
    std::memcpy(addr.sun_path, sockPath.constData(), size_t(sockPath.size()));
    ASSERT_EQ(::bind(sock, reinterpret_cast<const sockaddr *>(&addr), sizeof addr), 0);

    struct Case
    {
        const char *name;
        bool ok;
        bool exists;
    };
    for (const Case &c : {Case{"plain.org", true, true}, Case{"linked.org", true, true}, Case{"fifo.org", false, true},
                          Case{"folder.org", false, true}, Case{"socket.org", false, true},
                          Case{"missing.org", false, false}}) {
        SCOPED_TRACE(c.name);
        const QString path = home.filePath(QString::fromLatin1(c.name));
        const RegularFile::Read read = RegularFile::read(path);
        EXPECT_EQ(read.ok, c.ok);
        EXPECT_EQ(read.exists, c.exists);
        EXPECT_EQ(read.bytes, c.ok ? QByteArray("* TODO Plain\n") : QByteArray());
        EXPECT_EQ(read.error.isEmpty(), c.ok);
        QFile file(path);
        QString why;
        EXPECT_EQ(RegularFile::open(file, &why), c.ok);
        EXPECT_EQ(file.isOpen(), c.ok);
        EXPECT_EQ(why.isEmpty(), c.ok) << why.toStdString();
        if (c.ok) {
            EXPECT_EQ(file.readAll(), QByteArray("* TODO Plain\n"));
        }
    }
    EXPECT_EQ(RegularFile::read(home.filePath(QStringLiteral("fifo.org"))).error, QStringLiteral("not a regular file"));
    ::close(sock);
}

// A large file is read into the room its size asks for, never into a copy
// grown for one more chunk at its end (which copied the whole file once
// more).
TEST(RegularFile, ReadsALargeFileInPlace)
{
    TempHome home;
    QByteArray text(3 * 1024 * 1024 + 7, 'x');
    for (qsizetype i = 0; i < text.size(); i += 4099)
        text[i] = char('a' + i % 26);
    ASSERT_TRUE(home.writeFile(QStringLiteral("large.org"), text));
    const int fd = RegularFile::openForReading(QFile::encodeName(home.filePath(QStringLiteral("large.org"))));
    ASSERT_GE(fd, 0);
    QByteArray read;
    ASSERT_TRUE(RegularFile::readFrom(fd, &read));
    ::close(fd);
    EXPECT_EQ(read, text);
    EXPECT_LT(read.capacity(), text.size() + 4096) << "the array was grown past the file's size";
}
