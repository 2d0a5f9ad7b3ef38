#include "bridge/Router.h"

#include "bridge/BridgeConfig.h"
#include "bridge/BridgeParams.h"
#include "bridge/BridgeStatus.h"
#include "bridge/BridgeVersion.h"
#include "bridge/FolderAccess.h"
#include "bridge/PimCollection.h"
#include "platform/SystemLog.h"

#include <QSet>

namespace {
const QString kBridge = QStringLiteral("bridge");
}

Router::Router()
    : m_mail(std::make_unique<MailProvider>(BridgeConfig::load().mailIndexPath))
    , m_imapAccounts(IMAPAccountsProvider::defaultConfigPath())
    , m_teams(std::make_unique<TeamsProvider>())
{
}

QByteArray Router::handle(const QByteArray &json) const
{
    // The text ends at a NUL; bytes that are not UTF-8 become U+FFFD.
    const qsizetype nul = json.indexOf('\0');
    // A request that is whole and valid, as ours are, is read as it came,
    // without copies: it may be megabytes.
    const QByteArray text = nul < 0 && QByteArrayView(json).isValidUtf8()
        ? json
        : QString::fromUtf8(nul >= 0 ? json.left(nul) : json).toUtf8();
    QString error;
    const std::optional<BridgeRequest> request = BridgeRequest::decode(text, &error);
    if (!request)
        return BridgeResponse::failure(kBridge, QStringLiteral("Invalid JSON: ") + error).toJSON();
    if (request->requestId.isEmpty() || !isChange(*request))
        return route(*request).toJSON();
    // A repeat of a change already made gets that change's reply; one that
    // failed is forgotten and may be made again.
    if (std::optional<QByteArray> first = m_ledger.claim(request->requestId))
        return *first;
    RequestLedger::Claim claim(m_ledger, request->requestId);
    const BridgeResponse response = route(*request);
    const QByteArray reply = response.toJSON();
    if (response.success)
        claim.succeeded(reply);
    return reply;
}

bool Router::isChange(const BridgeRequest &request)
{
    static const QSet<QString> calendar{QStringLiteral("create"), QStringLiteral("delete")};
    static const QSet<QString> reminders{QStringLiteral("create"), QStringLiteral("update"), QStringLiteral("complete"),
                                         QStringLiteral("delete")};
    if (request.module == QLatin1String("calendar"))
        return calendar.contains(request.cmd);
    if (request.module == QLatin1String("reminders"))
        return reminders.contains(request.cmd);
    return false;
}

BridgeResponse Router::route(const BridgeRequest &request) const
{
    // A parameter of the wrong kind is refused with its name, whichever
    // module read it.
    try {
        return dispatch(request);
    } catch (const ParamReader::Refusal &refusal) {
        return BridgeResponse::failure(request.module, QString::fromStdString(refusal.what()));
    }
}

BridgeResponse Router::dispatch(const BridgeRequest &request) const
{
    const QString &module = request.module;
    if (module == QLatin1String("reminders"))
        return m_reminders.handle(request.cmd, request.params);
    if (module == QLatin1String("calendar"))
        return m_calendar.handle(request.cmd, request.params);
    if (module == QLatin1String("contacts"))
        return m_contacts.handle(request.cmd, request.params);
    if (module == QLatin1String("mail"))
        return m_mail->handle(request.cmd, request.params);
    if (module == QLatin1String("imap_accounts"))
        return m_imapAccounts.handle(request.cmd, request.params);
    if (module == QLatin1String("teams")) {
        if (!m_teamsSlots.try_acquire())
            return BridgeResponse::failure(module, QStringLiteral("Teams is busy with other requests; try again shortly"));
        struct Release
        {
            std::counting_semaphore<maxTeamsRequests> &slots;
            ~Release() { slots.release(); }
        } release{m_teamsSlots};
        return m_teams->handle(request.cmd, request.params);
    }
    if (module == kBridge)
        return handleBridge(request.cmd);
    return BridgeResponse::failure(module, QStringLiteral("Unknown module: ") + module);
}

BridgeResponse Router::handleBridge(const QString &cmd) const
{
    if (cmd == QLatin1String("status")) {
        const BridgeStatus status = BridgeStatus::read();
        return BridgeResponse::ok(kBridge, QJsonObject{
            {QStringLiteral("version"), QString::fromLatin1(BridgeVersion::version)},
            {QStringLiteral("build"), QString::fromLatin1(BridgeVersion::build)},
            {QStringLiteral("reminders_access"), status.reminders == FolderAccess::Authorized},
            {QStringLiteral("calendar_access"), status.calendar == FolderAccess::Authorized},
            {QStringLiteral("contacts_access"), status.contacts == FolderAccess::Authorized},
            {QStringLiteral("mail_access"), status.mailAvailable},
            {QStringLiteral("teams_configured"), status.teamsConfigured},
        });
    }
    if (cmd == QLatin1String("ping"))
        return BridgeResponse::ok(kBridge, QJsonObject{{QStringLiteral("pong"), true}});
    if (cmd == QLatin1String("request_permissions"))
        return requestPermissions();
    return BridgeResponse::failure(kBridge, QStringLiteral("Unknown command: ") + cmd);
}

BridgeResponse Router::requestPermissions() const
{
    const BridgeConfig config = BridgeConfig::load();
    const struct { const char *label; QString root; } services[] = {
        {"Reminders", config.remindersRoot},
        {"Calendar", config.calendarsRoot},
        {"Contacts", config.contactsRoot},
    };
    for (const auto &service : services) {
        QString reason;
        if (!FolderAccess::request(service.root, &reason))
            SystemLog::write(SystemLog::Level::Warning,
                             QStringLiteral("[Bridge] %1 denied: %2").arg(QLatin1String(service.label), reason));
    }
    // A fresh install gets a calendar and a reminder list, so "create" works.
    if (FolderAccess::status(config.calendarsRoot) == FolderAccess::Authorized)
        PimCollection::ensureOne(config.calendarsRoot,
                                 config.defaultCalendar.isEmpty() ? QStringLiteral("calendar") : config.defaultCalendar,
                                 QStringLiteral("Calendar"));
    if (FolderAccess::status(config.remindersRoot) == FolderAccess::Authorized)
        PimCollection::ensureOne(config.remindersRoot,
                                 config.defaultReminderList.isEmpty() ? QStringLiteral("reminders")
                                                                      : config.defaultReminderList,
                                 QStringLiteral("Reminders"));
    const BridgeStatus status = BridgeStatus::read();
    return BridgeResponse::ok(kBridge, QJsonObject{
        {QStringLiteral("reminders_access"), status.reminders == FolderAccess::Authorized},
        {QStringLiteral("calendar_access"), status.calendar == FolderAccess::Authorized},
        {QStringLiteral("contacts_access"), status.contacts == FolderAccess::Authorized},
        {QStringLiteral("requested"), true},
    });
}
