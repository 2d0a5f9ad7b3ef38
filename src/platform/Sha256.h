#pragma once

#include <QByteArray>
#include <QByteArrayView>

// SHA-256 through OpenSSL, which uses the processor's SHA instructions where
// it has them: several times faster than QCryptographicHash on the many
// short texts of a scan (every file and every entry is hashed). The result
// is the same digest. libcrypto is loaded when first needed (QCryptographicHash
// answers when it cannot be).
class Sha256
{
public:
    // Loads libcrypto on a thread of its own, so that a start-up does other
    // work meanwhile instead of waiting for it at the first digest.
    static void preload();
    // The 32-byte digest.
    static QByteArray digest(QByteArrayView bytes);
    // The digest of what an open file holds from its offset on, read a piece
    // at a time; false when reading fails.
    static bool digestOfFile(int fd, QByteArray *digest);
    // The digest as 64 lowercase hex digits.
    static QByteArray hex(QByteArrayView bytes);
    // How many bytes this process has digested so far: tells a test how many
    // times a change had a large file hashed.
    static quint64 bytesDigested();
};
