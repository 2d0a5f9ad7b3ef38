#include "halvornd/mail/MailLibrary.h"

#include "halvornd/mail/ImapTransport.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <atomic>
#include <dlfcn.h>
#include <mutex>

// The library's entry points (MailLibraryEntry.cpp).
using NewImapTransport = ImapTransport *(*)();
using DecodeHeaders = void (*)(const QByteArray *headerBlock, MailHeaderDecoder::Fields *fields);

namespace {

std::atomic<bool> loadedFlag{false};

struct Loaded
{
    NewImapTransport newImapTransport = nullptr;
    DecodeHeaders decodeHeaders = nullptr;
    QString error;
};

// Beside the running program (halvornd in the resources folder), else in
// the build's resources folder (the test programs run from another folder).
QStringList candidates()
{
    QStringList out;
    const QString self = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    if (!self.isEmpty())
        out << QFileInfo(self).absolutePath() + QLatin1Char('/') + QLatin1String(MailLibrary::fileName);
#ifdef HALVORND_MAIL_LIBRARY_DIR
    out << QStringLiteral(HALVORND_MAIL_LIBRARY_DIR "/") + QLatin1String(MailLibrary::fileName);
#endif
    return out;
}

Loaded load()
{
    Loaded out;
    QStringList tried;
    for (const QString &path : candidates()) {
        if (!QFile::exists(path)) {
            tried << path;
            continue;
        }
        // Never unloaded: sessions and GMime's state live as long as the process.
        void *handle = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            out.error = QStringLiteral("cannot load the mail library %1: %2").arg(path, QString::fromLocal8Bit(::dlerror()));
            return out;
        }
        out.newImapTransport = reinterpret_cast<NewImapTransport>(::dlsym(handle, "halvorndMailNewImapTransport"));
        out.decodeHeaders = reinterpret_cast<DecodeHeaders>(::dlsym(handle, "halvorndMailDecodeHeaders"));
        if (!out.newImapTransport || !out.decodeHeaders)
            out.error = QStringLiteral("the mail library %1 is not the one this halvornd was built with").arg(path);
        else
            loadedFlag = true;
        return out;
    }
    out.error = QStringLiteral("the mail library is missing (looked for %1)").arg(tried.join(QStringLiteral(", ")));
    return out;
}

// The library once loaded; null with `error` set when it cannot be loaded
// now. A failure is not kept: one that came from a passing want (no
// descriptor left for the file, the moment's memory) is over by the next
// request, which then loads it.
const Loaded *loaded(QString *error)
{
    static std::mutex mutex;
    static std::atomic<const Loaded *> library{nullptr};
    if (const Loaded *done = library.load(std::memory_order_acquire))
        return done;
    std::lock_guard lock(mutex);
    if (const Loaded *done = library.load(std::memory_order_relaxed))
        return done;
    Loaded attempt = load();
    if (!attempt.newImapTransport || !attempt.decodeHeaders) {
        if (error)
            *error = attempt.error;
        return nullptr;
    }
    // Kept for the life of the process, as the library itself is.
    const Loaded *done = new Loaded(std::move(attempt));
    library.store(done, std::memory_order_release);
    return done;
}

} // namespace

std::unique_ptr<ImapTransport> MailLibrary::newImapTransport(QString *error)
{
    const Loaded *library = loaded(error);
    return library ? std::unique_ptr<ImapTransport>(library->newImapTransport()) : nullptr;
}

bool MailLibrary::decodeHeaders(const QByteArray &headerBlock, MailHeaderDecoder::Fields *fields, QString *error)
{
    const Loaded *library = loaded(error);
    if (!library)
        return false;
    library->decodeHeaders(&headerBlock, fields);
    return true;
}

bool MailLibrary::isLoaded()
{
    return loadedFlag;
}
