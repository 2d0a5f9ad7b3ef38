/*
 * Keeps one sign-in record and renews, replaces or clears it. A change takes m_updateMutex, copies
 * the record with config(), edits the copy, then hands it to publish() and save(). m_configMutex
 * is taken inside that lock and held just for the copy, so readers need not wait while a refresh
 * is on the network. Neither mutex is recursive, so a method that takes m_updateMutex must not be
 * called with it held.
 */
#include "bridge/teams/TeamsAccount.h"

#include "platform/RegularFile.h"

#include "bridge/teams/TeamsTokenStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// `http` and `identity` are kept by reference and must outlive the account; the options are
// copied.
TeamsAccount::TeamsAccount(const TeamsOptions &options, const TeamsHttp &http, const TeamsIdentityClient &identity)
    : m_options(options)
    , m_http(http)
    , m_identity(identity)
{
    load();
}

std::optional<TeamsConfig> TeamsAccount::config() const
{
    std::lock_guard lock(m_configMutex);
    return m_config;
}

// Replaces the whole record, so a caller that edits a copy must hold m_updateMutex from config()
// to here, or a change made in between is lost. load() does without it, as the object is still
// being constructed.
void TeamsAccount::publish(const TeamsConfig &config)
{
    std::lock_guard lock(m_configMutex);
    m_config = config;
}

void TeamsAccount::logLine(const QString &message)
{
    const QByteArray line = QStringLiteral("TeamsProvider: %1\n").arg(message).toUtf8();
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fflush(stdout);
}

void TeamsAccount::load()
{
    QFile file(m_options.configPath);
    if (!RegularFile::open(file))
        return;
    QString error;
    std::optional<TeamsConfig> config = TeamsConfig::fromFileJson(file.readAll(), &error);
    if (!config) {
        logLine(QStringLiteral("Failed to parse config: ") + error);
        return;
    }
    // Noted before the stored tokens replace those of the file.
    const bool tokensInFile = config->accessToken || config->refreshToken;
    const TeamsTokenStore::Tokens stored = TeamsTokenStore::load(config->clientId);
    // The stored tokens win as a pair: if the store has just a refresh token, an access token from
    // the file is dropped, so tokens of two sign-ins are never mixed.
    if (stored.accessToken || stored.refreshToken) {
        config->accessToken = stored.accessToken;
        config->refreshToken = stored.refreshToken;
    }
    publish(*config);
    // Tokens written into the file by hand move to the Secret Service.
    if (tokensInFile) {
        std::lock_guard update(m_updateMutex);
        save(*config, true);
    }
}

bool TeamsAccount::save(const TeamsConfig &config, bool tokensChanged, QString *error)
{
    // The store comes before the file because the file text leaves the tokens out. If the store
    // fails, the file is not touched, and tokens written there by hand are still there for the
    // next start.
    if (tokensChanged) {
        QString why;
        if (!TeamsTokenStore::save(config.clientId, {config.accessToken, config.refreshToken}, &why)) {
            logLine(QStringLiteral("Failed to save tokens in the Secret Service: ") + why);
            if (error)
                *error = why;
            return false;
        }
    }
    QString why;
    if (!writeFile(config.toFileJson(), &why)) {
        logLine(QStringLiteral("Failed to save config: ") + why);
        if (error)
            *error = why;
        return false;
    }
    return true;
}

bool TeamsAccount::writeFile(const QByteArray &bytes, QString *error) const
{
    // A private temporary file beside teams.json, renamed over it: readers
    // see the old or the new file, and it is never readable by others.
    const QFileInfo target(m_options.configPath);
    if (!QDir().mkpath(target.absolutePath())) {
        *error = QStringLiteral("cannot create the folder %1").arg(target.absolutePath());
        return false;
    }
    // The temporary file is in the target's folder because rename() cannot cross file systems.
    // mkostemp() writes the real name over the X's, so `temp` is the path to rename or unlink
    // later.
    QByteArray temp = QFile::encodeName(target.absoluteFilePath()) + ".XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    bool written = ::fchmod(fd, 0600) == 0;
    // write() may take part of the data: if 200 of 500 bytes go out, the next call starts at byte
    // 200. An interrupted call is repeated; a result of 0 counts as failure.
    for (qsizetype done = 0; written && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        written = n > 0;
        done += n > 0 ? n : 0;
    }
    // Flushed before the rename, so that a crash does not leave the new name on a file whose data
    // never reached the disk.
    written = written && ::fsync(fd) == 0;
    // Kept because close() may change errno.
    const int writeErrno = errno;
    ::close(fd);
    if (!written || ::rename(temp.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(written ? errno : writeErrno));
        ::unlink(temp.constData());
        return false;
    }
    return true;
}

// The lock is held across the network call: a second caller waits, then finds the new expiry and
// returns without a request of its own.
bool TeamsAccount::refreshTokenIfNeeded()
{
    std::lock_guard update(m_updateMutex);
    std::optional<TeamsConfig> config = this->config();
    if (!config || !config->refreshToken)
        return false;
    const QDateTime now = m_options.now();
    // With now at 12:00:00, an expiry of 12:05:01 passes and 12:05:00 leads to a refresh, as does
    // a missing expiry.
    if (config->tokenExpiry && *config->tokenExpiry > now.addSecs(300))
        return true;
    const TeamsHttp::Reply reply = m_identity.refresh(config->clientId, *config->refreshToken);
    if (reply.error)
        return false;
    const std::optional<TeamsTokenResponse> token = TeamsTokenResponse::decode(reply.body);
    if (!token)
        return false;
    config->accessToken = token->accessToken;
    // A reply without a refresh token leaves the old one in use.
    if (token->refreshToken)
        config->refreshToken = token->refreshToken;
    config->tokenExpiry = m_options.now().addSecs(token->expiresIn);
    publish(*config);
    // The new token serves this run even when it cannot be kept.
    save(*config, true);
    return true;
}

bool TeamsAccount::signIn(const TeamsTokenResponse &token, QString *error)
{
    {
        std::lock_guard update(m_updateMutex);
        std::optional<TeamsConfig> config = this->config();
        if (!config) {
            *error = QStringLiteral("Not configured");
            return false;
        }
        config->accessToken = token.accessToken;
        config->refreshToken = token.refreshToken;
        config->tokenExpiry = m_options.now().addSecs(token.expiresIn);
        QString why;
        // Stored before publish(), so a failure leaves the record in memory as it was.
        if (!TeamsTokenStore::save(config->clientId, {config->accessToken, config->refreshToken}, &why)) {
            *error = QStringLiteral("Sign-in cannot be kept: the Secret Service is not available (%1)").arg(why);
            return false;
        }
        publish(*config);
        save(*config, false);
    }
    // Outside the block above because it takes m_updateMutex itself and would deadlock. The
    // sign-in stands even if the identity cannot be read.
    fetchAndSaveUserInfo();
    return true;
}

void TeamsAccount::fetchAndSaveUserInfo()
{
    if (!refreshTokenIfNeeded())
        return;
    const std::optional<TeamsConfig> current = config();
    if (!current || !current->accessToken)
        return;
    TeamsHttp::Request request;
    request.url = m_options.graphBaseUrl + QStringLiteral("/me");
    request.headers = {{"Authorization", "Bearer " + current->accessToken->toUtf8()}};
    const TeamsHttp::Reply reply = m_http.send(request);
    if (reply.error)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(reply.body);
    // An error object of the service (no "id") leaves the stored identity.
    if (!document.isObject() || !document.object().value(QStringLiteral("id")).isString())
        return;
    const QJsonObject me = document.object();
    const auto text = [&me](const char *key) -> std::optional<QString> {
        const QJsonValue value = me.value(QLatin1String(key));
        return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
    };
    // The record is read again under the lock, since the request ran without it; saving the
    // earlier copy could undo a token refresh made meanwhile.
    std::lock_guard update(m_updateMutex);
    std::optional<TeamsConfig> config = this->config();
    if (!config)
        return;
    config->userId = text("id");
    config->userDisplayName = text("displayName");
    config->userEmail = text("mail");
    if (!config->userEmail)
        config->userEmail = text("userPrincipalName");
    publish(*config);
    save(*config, false);
}

bool TeamsAccount::logout()
{
    std::lock_guard update(m_updateMutex);
    std::optional<TeamsConfig> config = this->config();
    if (!config)
        return false;
    // Starting from an empty record drops each field that is not copied over, later additions
    // included.
    TeamsConfig signedOut;
    signedOut.clientId = config->clientId;
    publish(signedOut);
    save(signedOut, true);
    return true;
}
