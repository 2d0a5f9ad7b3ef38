/*
 * Computes SHA-256 digests, raw or as hex, through OpenSSL, and turns to Qt's implementation when
 * an OpenSSL step fails, so callers get a digest either way.
 */
#include "halvornd/org/Sha256.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

namespace {

// One fetched algorithm for the process and one context per thread: fetching
// and allocating them per call costs more than hashing a short entry.
const EVP_MD *sha256Algorithm()
{
    // Initialised once, even when threads race here. A failed fetch stays null for the life of the
    // process, and later calls then take the Qt fallback.
    static const EVP_MD *const md = EVP_MD_fetch(nullptr, "SHA256", nullptr);
    return md;
}

struct ThreadDigestContext
{
    EVP_MD_CTX *ctx = EVP_MD_CTX_new();
    ~ThreadDigestContext() { EVP_MD_CTX_free(ctx); }
};

bool opensslDigest(QByteArrayView bytes, unsigned char *out)
{
    // Reused by later calls on the thread; EVP_DigestInit_ex starts it afresh, even after a digest
    // that failed midway.
    thread_local ThreadDigestContext context;
    const EVP_MD *md = sha256Algorithm();
    unsigned int length = 0;
    return md && context.ctx && EVP_DigestInit_ex(context.ctx, md, nullptr) == 1
        && EVP_DigestUpdate(context.ctx, bytes.data(), size_t(bytes.size())) == 1
        && EVP_DigestFinal_ex(context.ctx, out, &length) == 1 && length == 32;
}

} // namespace

QByteArray Sha256::digest(QByteArrayView bytes)
{
    QByteArray out(32, Qt::Uninitialized);
    if (!opensslDigest(bytes, reinterpret_cast<unsigned char *>(out.data())))
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return out;
}

QByteArray Sha256::hex(QByteArrayView bytes)
{
    unsigned char raw[32];
    if (!opensslDigest(bytes, raw))
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    static const char digits[] = "0123456789abcdef";
    QByteArray out(64, Qt::Uninitialized);
    for (int i = 0; i < 32; ++i) {
        // High half first: 0xaf becomes "a", then "f".
        out[2 * i] = digits[raw[i] >> 4];
        out[2 * i + 1] = digits[raw[i] & 0xf];
    }
    return out;
}
