#include "platform/Sha256.h"

#include "support/TempHome.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

// The digests match Qt's own SHA-256 for texts of every length class the
// scan hashes (an empty body, an entry, a whole large file), and they come
// from OpenSSL, loaded by the first digest (halvornd does not link it).
TEST(Sha256Test, DigestsAreSha256AndComeFromTheLoadedLibrary)
{
    const QByteArray texts[] = {
        QByteArray(),
        QByteArray("* TODO a heading\n:PROPERTIES:\n:ID: x\n:END:\nSome notes.\n"),
        QByteArray(55, 'a'), // one block with the length in it
        QByteArray(64, 'b'), // the length in a second block
        QByteArray("\xc3\xa6\xc3\xb8\xc3\xa5 non-ASCII"),
        QByteArray(3 * 1024 * 1024 + 7, 'c'),
    };
    for (const QByteArray &text : texts) {
        const QByteArray expected = QCryptographicHash::hash(text, QCryptographicHash::Sha256);
        EXPECT_EQ(Sha256::digest(text), expected) << text.size() << " bytes";
        EXPECT_EQ(Sha256::hex(text), expected.toHex()) << text.size() << " bytes";
    }
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_TRUE(maps.readAll().contains("/libcrypto.so")) << "the digests were not OpenSSL's";
}

// A file's digest, read a piece at a time, is the digest of its bytes, for
// files shorter than a piece, of exactly one and of several.
TEST(Sha256Test, AFilesDigestIsTheDigestOfItsBytes)
{
    TempHome home;
    for (const qsizetype size : {qsizetype(0), qsizetype(100), qsizetype(1) << 20, (qsizetype(3) << 20) + 5}) {
        QByteArray text(size, Qt::Uninitialized);
        for (qsizetype i = 0; i < size; ++i)
            text[i] = char(i * 7 % 251);
        ASSERT_TRUE(home.writeFile(QStringLiteral("file.org"), text));
        const int fd = ::open(QFile::encodeName(home.filePath(QStringLiteral("file.org"))).constData(), O_RDONLY);
        ASSERT_GE(fd, 0);
        QByteArray digest;
        EXPECT_TRUE(Sha256::digestOfFile(fd, &digest));
        ::close(fd);
        EXPECT_EQ(digest, QCryptographicHash::hash(text, QCryptographicHash::Sha256)) << size << " bytes";
    }
}
