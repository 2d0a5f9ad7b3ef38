/*
 * Runs the OAuth device-code sign-in and turns each outcome into a BridgeResponse. Each command
 * loads the config first, because its client id goes into the requests. startAuth returns the
 * device code, which the caller passes back to pollAuth for one token request per call;
 * authComplete does both halves itself and blocks the calling thread between polls. A granted
 * token goes to m_account.signIn, and the sign-in is reported as done only if that succeeds. These
 * methods keep no state between calls, so the device code lives with the caller or on the stack.
 */
#include "bridge/teams/TeamsSignIn.h"

#include "bridge/BridgeLog.h"
#include "bridge/BridgeParams.h"
#include "bridge/teams/TeamsDeviceCode.h"
#include "bridge/teams/TeamsJson.h"
#include "bridge/teams/TeamsTokenError.h"
#include "bridge/teams/TeamsTokenResponse.h"

#include <QUrl>
#include <algorithm>
#include <cstdio>

namespace {
const QString kTeamsSignInModule = QStringLiteral("teams");

BridgeResponse signInFailure(const QString &message)
{
    return BridgeResponse::failure(kTeamsSignInModule, message);
}

BridgeResponse noConfig()
{
    return signInFailure(QStringLiteral("No config. Create ~/.config/halvorn/teams.json with {\"client_id\": \"YOUR-APP-ID\"}"));
}

// The flush matters because authComplete goes on blocking after this call: the user must see the
// code while it waits.
void printLine(const QString &text)
{
    const QByteArray line = text.toUtf8() + '\n';
    FILE *out = BridgeLog::stream();
    std::fwrite(line.constData(), 1, size_t(line.size()), out);
    std::fflush(out);
}
}

// Options are copied, but the identity client and the account are held by reference and must
// outlive this object. TeamsProvider ensures that by declaring both before m_signIn.
TeamsSignIn::TeamsSignIn(const TeamsOptions &options, const TeamsIdentityClient &identity, TeamsAccount &account)
    : m_options(options)
    , m_identity(identity)
    , m_account(account)
{
}

bool TeamsSignIn::openVerificationPage(const QString &address) const
{
    // Strict mode makes a malformed address invalid instead of letting QUrl repair it into
    // something that would be opened.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return false;
    // openBrowser may be unset; that gives false, the same as a browser that could not be started.
    return m_options.openBrowser && m_options.openBrowser(url);
}

std::optional<TeamsDeviceCode> TeamsSignIn::deviceCode(const TeamsConfig &config, bool withReason,
                                                      BridgeResponse *failure) const
{
    const TeamsHttp::Reply reply = m_identity.requestDeviceCode(config.clientId);
    if (reply.error) {
        *failure = signInFailure(QStringLiteral("Request failed: ") + *reply.error);
        return std::nullopt;
    }
    QString why;
    std::optional<TeamsDeviceCode> code = TeamsDeviceCode::decode(reply.body, &why);
    if (!code) {
        // A readable body is quoted whole, since it may hold the platform's own error text. Only
        // bytes that are not UTF-8 get the parse message, with the decoder's reason if withReason
        // is set.
        if (TeamsJson::isUtf8(reply.body))
            *failure = signInFailure(QStringLiteral("Auth failed: ") + QString::fromUtf8(reply.body));
        else
            *failure = signInFailure(withReason ? QStringLiteral("Failed to parse response: ") + why
                                       : QStringLiteral("Failed to parse response"));
    }
    return code;
}

BridgeResponse TeamsSignIn::startAuth() const
{
    const std::optional<TeamsConfig> config = m_account.config();
    if (!config)
        return noConfig();
    // Only a starting value: deviceCode overwrites it on each path that returns nothing.
    BridgeResponse failure = noConfig();
    const std::optional<TeamsDeviceCode> code = deviceCode(*config, true, &failure);
    if (!code)
        return failure;
    const bool opened = openVerificationPage(code->verificationUri);
    // The two-argument arg() fills both places in one pass, so a percent escape inside the address
    // is not taken for a placeholder.
    const QString instructions = opened
        ? QStringLiteral("Browser opened to %1 - enter code: %2").arg(code->verificationUri, code->userCode)
        : QStringLiteral("Open %1 - enter code: %2").arg(code->verificationUri, code->userCode);
    return BridgeResponse::ok(kTeamsSignInModule, QJsonObject{
        {QStringLiteral("device_code"), code->deviceCode},
        {QStringLiteral("user_code"), code->userCode},
        {QStringLiteral("verification_uri"), code->verificationUri},
        {QStringLiteral("expires_in"), code->expiresIn},
        {QStringLiteral("interval"), code->interval},
        {QStringLiteral("message"), code->message},
        {QStringLiteral("instructions"), instructions},
        {QStringLiteral("browser_opened"), opened},
    });
}

BridgeResponse TeamsSignIn::pollAuth(const std::optional<QJsonObject> &params) const
{
    const std::optional<TeamsConfig> config = m_account.config();
    if (!config)
        return signInFailure(QStringLiteral("Not configured"));
    const std::optional<QString> deviceCode = BridgeParams(params).optionalText(QStringLiteral("device_code"));
    if (!deviceCode)
        return signInFailure(QStringLiteral("device_code parameter required"));
    // One request and no waiting: the client sets the pace with the interval that startAuth gave
    // it.
    const TeamsHttp::Reply reply = m_identity.requestToken(config->clientId, *deviceCode);
    if (reply.error)
        return signInFailure(QStringLiteral("Request failed: ") + *reply.error);
    // The shape of the body decides: it is tried as a token first and as an error object second.
    if (const std::optional<TeamsTokenResponse> token = TeamsTokenResponse::decode(reply.body)) {
        QString error;
        if (!m_account.signIn(*token, &error))
            return signInFailure(error);
        return BridgeResponse::ok(kTeamsSignInModule, QJsonObject{
            {QStringLiteral("authenticated"), true},
            {QStringLiteral("expires_in"), token->expiresIn},
            {QStringLiteral("message"), QStringLiteral("Authentication successful!")},
        });
    }
    if (const std::optional<TeamsTokenError> error = TeamsTokenError::decode(reply.body)) {
        // Pending is an ok response, not a failure, so that the client knows to keep polling.
        if (error->error == QLatin1String("authorization_pending"))
            return BridgeResponse::ok(kTeamsSignInModule, QJsonObject{
                {QStringLiteral("pending"), true},
                {QStringLiteral("message"), QStringLiteral("Waiting for user to authenticate...")},
            });
        if (error->error == QLatin1String("expired_token"))
            return signInFailure(QStringLiteral("Device code expired. Start auth again."));
        return signInFailure(error->text());
    }
    return signInFailure(QStringLiteral("Unknown response format"));
}

BridgeResponse TeamsSignIn::authComplete() const
{
    const std::optional<TeamsConfig> config = m_account.config();
    if (!config)
        return noConfig();
    BridgeResponse failure = noConfig();
    const std::optional<TeamsDeviceCode> code = deviceCode(*config, false, &failure);
    if (!code)
        return failure;
    // The result is not needed, as the line printed next names the code and the address whether or
    // not a browser opened.
    openVerificationPage(code->verificationUri);
    printLine(QStringLiteral("🔐 Teams Auth: Enter code %1 at %2").arg(code->userCode, code->verificationUri));

    const QDateTime start = m_options.now();
    // Counts whole seconds from the arrival of the code: with expiresIn 900 it turns true once 900
    // have passed.
    const auto expired = [&] { return start.secsTo(m_options.now()) >= code->expiresIn; };
    const BridgeResponse timedOut = signInFailure(QStringLiteral("Authentication timed out. Please try again."));
    // An expiresIn of zero or less times out here, before any token request.
    if (expired())
        return timedOut;
    while (true) {
        // The clamp keeps the cast to int in range and the wait bounded: 5 stays 5, -1 becomes 0
        // and 100000 becomes 3600.
        m_options.sleep(int(std::clamp<qint64>(code->interval, 0, 3600)));
        const TeamsHttp::Reply poll = m_identity.requestToken(config->clientId, code->deviceCode);
        // Transport errors and unknown replies do not end the wait.
        if (!poll.error) {
            if (const std::optional<TeamsTokenResponse> token = TeamsTokenResponse::decode(poll.body)) {
                QString error;
                // A token that cannot be kept ends the command with the account's error instead of
                // another poll.
                if (!m_account.signIn(*token, &error))
                    return signInFailure(error);
                return BridgeResponse::ok(kTeamsSignInModule, QJsonObject{
                    {QStringLiteral("authenticated"), true},
                    {QStringLiteral("expires_in"), token->expiresIn},
                    {QStringLiteral("message"), QStringLiteral("✅ Authentication successful!")},
                    {QStringLiteral("user_code"), code->userCode},
                });
            }
            if (const std::optional<TeamsTokenError> error = TeamsTokenError::decode(poll.body)) {
                if (error->error == QLatin1String("slow_down"))
                    m_options.sleep(5);
                else if (error->error == QLatin1String("expired_token"))
                    return signInFailure(QStringLiteral("Device code expired. Please try again."));
                else if (error->error == QLatin1String("authorization_declined"))
                    return signInFailure(QStringLiteral("Authorization was declined by user."));
                else if (error->error != QLatin1String("authorization_pending"))
                    return signInFailure(error->text());
            }
        }
        // Checked after the reply is handled, so a token that arrives just as the time runs out
        // still counts.
        if (expired())
            return timedOut;
    }
}
