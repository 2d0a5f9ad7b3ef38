#include "platform/Sha256.h"

#include "platform/RegularFile.h"

#include <QCryptographicHash>

#include <openssl/evp.h>

#include <dlfcn.h>
#include <atomic>
#include <thread>

namespace {

// OpenSSL's libcrypto, loaded the first time a digest is asked for, or by
// preload() while a program starts. Linked into halvornd it was loaded,
// all of its 4.5 MB relocated, before main() on every start, with nothing
// else able to run meanwhile. One fetched algorithm for the process: fetching
// it per call costs more than hashing a short entry.
struct Crypto
{
    decltype(&EVP_MD_CTX_new) contextNew = nullptr;
    decltype(&EVP_MD_CTX_free) contextFree = nullptr;
    decltype(&EVP_DigestInit_ex) init = nullptr;
    decltype(&EVP_DigestUpdate) update = nullptr;
    decltype(&EVP_DigestFinal_ex) final = nullptr;
    const EVP_MD *sha256 = nullptr;
};

template<typename Function>
bool resolve(void *library, const char *name, Function &out)
{
    out = reinterpret_cast<Function>(::dlsym(library, name));
    return out != nullptr;
}

Crypto load()
{
    // Never unloaded: the contexts of the threads live until they end.
    void *library = ::dlopen(TARSEL_LIBCRYPTO, RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return {};
    Crypto out;
    decltype(&EVP_MD_fetch) fetch = nullptr;
    if (!resolve(library, "EVP_MD_fetch", fetch) || !resolve(library, "EVP_MD_CTX_new", out.contextNew)
        || !resolve(library, "EVP_MD_CTX_free", out.contextFree) || !resolve(library, "EVP_DigestInit_ex", out.init)
        || !resolve(library, "EVP_DigestUpdate", out.update) || !resolve(library, "EVP_DigestFinal_ex", out.final))
        return {};
    out.sha256 = fetch(nullptr, "SHA256", nullptr);
    return out.sha256 ? out : Crypto{};
}

const Crypto &crypto()
{
    static const Crypto loaded = load();
    return loaded;
}

// One context per thread: allocating one per call costs more than hashing a
// short entry.
struct ThreadDigestContext
{
    EVP_MD_CTX *ctx = crypto().contextNew ? crypto().contextNew() : nullptr;
    ~ThreadDigestContext()
    {
        if (ctx)
            crypto().contextFree(ctx);
    }
};

EVP_MD_CTX *threadContext()
{
    thread_local ThreadDigestContext context;
    return context.ctx;
}

std::atomic<quint64> &digested()
{
    static std::atomic<quint64> count{0};
    return count;
}

void countDigested(QByteArrayView bytes)
{
    digested().fetch_add(quint64(bytes.size()), std::memory_order_relaxed);
}

bool opensslDigest(QByteArrayView bytes, unsigned char *out)
{
    countDigested(bytes);
    const Crypto &c = crypto();
    if (!c.sha256)
        return false;
    EVP_MD_CTX *ctx = threadContext();
    unsigned int length = 0;
    return ctx && c.init(ctx, c.sha256, nullptr) == 1 && c.update(ctx, bytes.data(), size_t(bytes.size())) == 1
        && c.final(ctx, out, &length) == 1 && length == 32;
}

} // namespace

void Sha256::preload()
{
    std::thread([] { crypto(); }).detach();
}
QByteArray Sha256::digest(QByteArrayView bytes)
{
    QByteArray out(32, Qt::Uninitialized);
    if (!opensslDigest(bytes, reinterpret_cast<unsigned char *>(out.data())))
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
    return out;
}

bool Sha256::digestOfFile(int fd, QByteArray *digest)
{
    // A piece at a time through one buffer: hashing a large file needs no
    // room for all of it (fresh memory for a file of 50 MB costs more than
    // hashing it).
    const Crypto &c = crypto();
    EVP_MD_CTX *ctx = c.sha256 ? threadContext() : nullptr;
    if (ctx && c.init(ctx, c.sha256, nullptr) == 1) {
        unsigned int length = 0;
        QByteArray out(32, Qt::Uninitialized);
        const bool read = RegularFile::readPieces(fd, [&](QByteArrayView piece) {
            countDigested(piece);
            return c.update(ctx, piece.data(), size_t(piece.size())) == 1;
        });
        if (!read || c.final(ctx, reinterpret_cast<unsigned char *>(out.data()), &length) != 1 || length != 32)
            return false;
        *digest = out;
        return true;
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!RegularFile::readPieces(fd, [&](QByteArrayView piece) {
            countDigested(piece);
            hash.addData(piece);
            return true;
        }))
        return false;
    *digest = hash.result();
    return true;
}

QByteArray Sha256::hex(QByteArrayView bytes)
{
    unsigned char raw[32];
    if (!opensslDigest(bytes, raw))
        return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
    static const char digits[] = "0123456789abcdef";
    QByteArray out(64, Qt::Uninitialized);
    for (int i = 0; i < 32; ++i) {
        out[2 * i] = digits[raw[i] >> 4];
        out[2 * i + 1] = digits[raw[i] & 0xf];
    }
    return out;
}

quint64 Sha256::bytesDigested()
{
    return digested().load(std::memory_order_relaxed);
}
