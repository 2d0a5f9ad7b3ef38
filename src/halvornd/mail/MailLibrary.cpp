#include "halvornd/mail/MailLibrary.h"

#include "halvornd/mail/ImapTransport.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <atomic>
#include <dlfcn.h>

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

const Loaded &loaded()
{
    static const Loaded library = load();
    return library;
}

} // namespace

std::unique_ptr<ImapTransport> MailLibrary::newImapTransport(QString *error)
{
    const Loaded &library = loaded();
    if (!library.newImapTransport) {
        if (error)
            *error = library.error;
        return nullptr;
    }
    return std::unique_ptr<ImapTransport>(library.newImapTransport());
}

bool MailLibrary::decodeHeaders(const QByteArray &headerBlock, MailHeaderDecoder::Fields *fields, QString *error)
{
    const Loaded &library = loaded();
    if (!library.decodeHeaders) {
        if (error)
            *error = library.error;
        return false;
    }
    library.decodeHeaders(&headerBlock, fields);
    return true;
}

bool MailLibrary::isLoaded()
{
    return loadedFlag;
}
