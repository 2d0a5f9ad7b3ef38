/*
 * Turns calls into JSON requests to halvornd or halvorn-bridge and the replies into plain results.
 * Configuration calls go through query, which adds the module name, to queryRaw, which does the
 * exchange, the tracing and the bookkeeping of the write scope; read wraps query for calls that
 * change nothing. Changes are reduced to a bool by succeeded, while lists and objects come back as
 * optionals, where nothing means the answer was missing or malformed and an empty list is a real
 * answer. No state is kept here between calls, but queryRaw works with the write scope the caller
 * may have opened.
 */
#include "settings/HalvornConfig.h"

#include "data/BridgeClient.h"
#include "data/DeletionCleanupService.h"
#include "data/HalvornClient.h"
#include "data/HalvornWriteScope.h"
#include "data/InfoLog.h"
#include "platform/Dispatch.h"
#include "platform/UnixSocketClient.h"

#include <QJsonDocument>
#include <QStringDecoder>

namespace {
void trace(const QString &line)
{
    InfoLog::log(QStringLiteral("[HalvornConfig] ") + line);
}

// Keeps the order of the texts; an empty list becomes an empty JSON array, not null.
QJsonArray textArray(const QStringList &texts)
{
    QJsonArray array;
    for (const QString &text : texts)
        array.append(text);
    return array;
}

// All or nothing: an array such as [{}, 3] gives nothing instead of a shortened list, while []
// gives an empty list. A missing member reads as an undefined value, which isn't an array, and so
// gives nothing too.
std::optional<QList<QJsonObject>> objectsOf(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QList<QJsonObject> list;
    for (const QJsonValue &entry : value.toArray()) {
        if (!entry.isObject())
            return std::nullopt;
        list.append(entry.toObject());
    }
    return list;
}
} // namespace

QString HalvornConfig::socketPath()
{
    return HalvornClient::socketPath();
}

std::optional<QJsonObject> HalvornConfig::queryRaw(const QJsonObject &request)
{
    // Stamped on a copy, since the caller's request is const, and before serialising, so the stamp
    // is part of what is sent and traced.
    QJsonObject stamped = request;
    HalvornWriteScope::stamp(stamped);
    // JSON escapes line breaks inside strings and the compact form adds none, so the newline
    // appended on sending is the only one and ends the request.
    const QByteArray json = QJsonDocument(stamped).toJson(QJsonDocument::Compact);
    trace(QStringLiteral("queryRaw called with: ") + QString::fromUtf8(json));
    const QString path = socketPath();
    trace(QStringLiteral("Connecting to: ") + path);

    const UnixSocketResult result = UnixSocketClient::exchange(path, json + '\n', HalvornClient::timeout());
    // Failures up to the connection return at once, because no request went out and there is
    // nothing to note as unanswered. The later ones go on to the check of the reply.
    switch (result.failure) {
    case UnixSocketResult::Failure::None:
        break;
    case UnixSocketResult::Failure::Path:
    case UnixSocketResult::Failure::Socket:
        trace(QStringLiteral("Socket creation failed: ") + result.error);
        return std::nullopt;
    case UnixSocketResult::Failure::Connect:
        trace(QStringLiteral("Connect failed: ") + result.error);
        return std::nullopt;
    // Doesn't return: part or all of the request may have gone out, and mayHaveArrived decides
    // that below.
    case UnixSocketResult::Failure::Send:
        trace(QStringLiteral("Write result: -1 (") + result.error + QLatin1Char(')'));
        break;
    case UnixSocketResult::Failure::Receive:
    case UnixSocketResult::Failure::Timeout:
    case UnixSocketResult::Failure::NoReply:
        break;
    }
    // The extra byte is the newline after the JSON.
    if (result.failure != UnixSocketResult::Failure::Send)
        trace(QStringLiteral("Write result: %1").arg(json.size() + 1));
    trace(QStringLiteral("Total read: %1 bytes").arg(result.reply.size()));
    // Bytes received before a failure aren't parsed; the caller gets nothing, as with an empty
    // reply.
    if (result.reply.isEmpty() || !result.ok) {
        // With no reply, a change may still have been carried out by halvornd. The write scope is
        // told so, since a bare nullopt looks the same to the caller as a request that never left.
        if (result.reply.isEmpty() && UnixSocketClient::mayHaveArrived(result.failure))
            HalvornWriteScope::noteUnanswered();
        trace(result.reply.isEmpty() ? QStringLiteral("Read failed or empty")
                                     : QStringLiteral("Read failed: ") + result.error);
        return std::nullopt;
    }

    // The cut at 200 bytes can split a character, for example a two-byte one at bytes 200 and 201.
    // A stateless decoder reports that as an error and "nil" is traced; the reply parsed below is
    // whole either way.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString preview = decoder.decode(result.reply.left(200));
    trace(QStringLiteral("Response preview: ") + (decoder.hasError() ? QStringLiteral("nil") : preview));

    // Text that isn't valid JSON gives a null document, so this one test rejects it along with a
    // top-level array.
    const QJsonDocument document = QJsonDocument::fromJson(result.reply);
    if (!document.isObject())
        return std::nullopt;
    return document.object();
}

// Without arguments an empty "params" object is still sent, as in save.
std::optional<QJsonObject> HalvornConfig::query(const QString &cmd, const QJsonObject &params)
{
    return queryRaw({{QStringLiteral("module"), QStringLiteral("config")},
                     {QStringLiteral("cmd"), cmd},
                     {QStringLiteral("params"), params}});
}

std::optional<QJsonObject> HalvornConfig::read(const QString &cmd, const QJsonObject &params)
{
    // A read inside a settings write carries no id and is never taken for
    // a part of the write left unanswered.
    const HalvornWriteScope::Outside outside;
    // The guard above lives until query has returned, so it covers both the stamping and the note
    // about a missing reply in queryRaw.
    return query(cmd, params);
}

// Strict about the type: a missing "success", a 1 or the text "true" all count as failure.
bool HalvornConfig::succeeded(const std::optional<QJsonObject> &reply)
{
    if (!reply)
        return false;
    const QJsonValue success = reply->value(QStringLiteral("success"));
    return success.isBool() && success.toBool();
}

// Without a section the request has no "section" member; a section given as an empty text is still
// sent.
std::optional<QJsonObject> HalvornConfig::get(const std::optional<QString> &section)
{
    QJsonObject params;
    if (section)
        params.insert(QStringLiteral("section"), *section);
    const auto reply = read(QStringLiteral("get"), params);
    // A missing "data" isn't an object either, so it gives nothing, not an empty object.
    if (!reply || !reply->value(QStringLiteral("data")).isObject())
        return std::nullopt;
    return reply->value(QStringLiteral("data")).toObject();
}

// Goes through query and not read, so inside a write scope it's stamped and tracked like the other
// changes.
bool HalvornConfig::save()
{
    return succeeded(query(QStringLiteral("save")));
}

// Nothing means the areas couldn't be read; callers must keep that apart from an empty list, which
// means there are none.
std::optional<QList<QJsonObject>> HalvornConfig::getConfigAreas()
{
    const auto reply = read(QStringLiteral("areas"), {{QStringLiteral("action"), QStringLiteral("list")}});
    if (!reply)
        return std::nullopt;
    return objectsOf(reply->value(QStringLiteral("data")));
}

std::optional<QJsonObject> HalvornConfig::getAreaDetail(const QString &id)
{
    const auto reply = read(QStringLiteral("areas"),
                            {{QStringLiteral("action"), QStringLiteral("get")}, {QStringLiteral("id"), id}});
    if (!reply || !reply->value(QStringLiteral("data")).isObject())
        return std::nullopt;
    return reply->value(QStringLiteral("data")).toObject();
}

bool HalvornConfig::updateAreaDescription(const QString &id, const QString &description)
{
    return succeeded(query(QStringLiteral("areas"), {{QStringLiteral("action"), QStringLiteral("update_description")},
                                                     {QStringLiteral("id"), id},
                                                     {QStringLiteral("description"), description}}));
}

// Sends the ids in exactly the order given, with no check for duplicates or missing areas here.
bool HalvornConfig::reorderAreas(const QStringList &order)
{
    return succeeded(query(QStringLiteral("areas"), {{QStringLiteral("action"), QStringLiteral("reorder")},
                                                     {QStringLiteral("order"), textArray(order)}}));
}

bool HalvornConfig::addContext(const QString &tag, const QString &name, const QString &icon)
{
    return succeeded(query(QStringLiteral("contexts"), {{QStringLiteral("action"), QStringLiteral("add")},
                                                        {QStringLiteral("tag"), tag},
                                                        {QStringLiteral("name"), name},
                                                        {QStringLiteral("icon"), icon}}));
}

bool HalvornConfig::removeContext(const QString &tag)
{
    return succeeded(query(QStringLiteral("contexts"),
                           {{QStringLiteral("action"), QStringLiteral("remove")}, {QStringLiteral("tag"), tag}}));
}

bool HalvornConfig::removeDelegate(const QString &id)
{
    return succeeded(query(QStringLiteral("delegates"),
                           {{QStringLiteral("action"), QStringLiteral("remove")}, {QStringLiteral("id"), id}}));
}

// The dotted key names a nested setting within the "integrations" section. The complete list is
// sent, so switching off the last calendar sends [].
bool HalvornConfig::setEnabledCalendars(const QStringList &calendars)
{
    return succeeded(query(QStringLiteral("set"), {{QStringLiteral("section"), QStringLiteral("integrations")},
                                                   {QStringLiteral("key"), QStringLiteral("calendar.enabled_calendars")},
                                                   {QStringLiteral("value"), textArray(calendars)}}));
}

// On success the error text is left untouched. On failure it's overwritten: with the reply's
// "error" text, or with an empty text when there was no reply or no such text.
bool HalvornConfig::setText(const QString &section, const QString &key, const QString &value, QString *error)
{
    const std::optional<QJsonObject> reply = query(QStringLiteral("set"), {{QStringLiteral("section"), section},
                                                                           {QStringLiteral("key"), key},
                                                                           {QStringLiteral("value"), value}});
    if (succeeded(reply))
        return true;
    if (error)
        *error = reply ? reply->value(QStringLiteral("error")).toString() : QString();
    return false;
}

// Takes the complete list, as setEnabledCalendars does.
bool HalvornConfig::setEnabledReminderLists(const QStringList &lists)
{
    return succeeded(query(QStringLiteral("set"), {{QStringLiteral("section"), QStringLiteral("integrations")},
                                                   {QStringLiteral("key"), QStringLiteral("reminders.enabled_lists")},
                                                   {QStringLiteral("value"), textArray(lists)}}));
}

// Uses queryRaw directly because the command belongs to the "gtd" module, while query always names
// "config".
bool HalvornConfig::renameAreaID(const QString &oldId, const QString &newId)
{
    const auto reply = queryRaw({{QStringLiteral("module"), QStringLiteral("gtd")},
                                 {QStringLiteral("cmd"), QStringLiteral("rename_area")},
                                 {QStringLiteral("params"),
                                  QJsonObject{{QStringLiteral("old_id"), oldId}, {QStringLiteral("new_id"), newId}}}});
    if (!succeeded(reply))
        return false;
    // The ids are captured by value because the work outlives this call. Its outcome is just
    // traced, so a true result tells of the rename and not of the cleanup.
    runInBackground([oldId, newId] {
        trace(QStringLiteral("Area rename cleanup: ") + DeletionCleanupService::cleanupAreaRename(oldId, newId));
    });
    return true;
}

// Asks for at most 10 matches. No match gives an empty list, whereas a failed query or one entry
// that isn't an object gives nothing.
std::optional<QList<ContactResult>> HalvornConfig::searchContacts(const QString &text)
{
    const auto reply = BridgeClient::query(QStringLiteral("contacts"), QStringLiteral("search"),
                                           QJsonObject{{QStringLiteral("query"), text}, {QStringLiteral("limit"), 10}});
    if (!reply || !reply->value(QStringLiteral("data")).isObject())
        return std::nullopt;
    const auto contacts = objectsOf(reply->value(QStringLiteral("data")).toObject().value(QStringLiteral("contacts")));
    if (!contacts)
        return std::nullopt;
    QList<ContactResult> results;
    for (const QJsonObject &contact : *contacts)
        results.append(ContactResult::fromJson(contact));
    return results;
}

// The bridge wraps its lists one level deeper than the areas reply: the array sits under a named
// member of "data", not in "data" itself.
std::optional<QList<QJsonObject>> HalvornConfig::bridgeList(const QString &module, const QString &cmd,
                                                            const QString &member)
{
    const auto reply = BridgeClient::query(module, cmd);
    if (!reply || !reply->value(QStringLiteral("data")).isObject())
        return std::nullopt;
    return objectsOf(reply->value(QStringLiteral("data")).toObject().value(member));
}

std::optional<QList<QJsonObject>> HalvornConfig::getAvailableCalendars()
{
    return bridgeList(QStringLiteral("calendar"), QStringLiteral("calendars"), QStringLiteral("calendars"));
}

// Here the command and the reply's member share the name "lists", but they're separate arguments
// of bridgeList.
std::optional<QList<QJsonObject>> HalvornConfig::getAvailableReminderLists()
{
    return bridgeList(QStringLiteral("reminders"), QStringLiteral("lists"), QStringLiteral("lists"));
}
