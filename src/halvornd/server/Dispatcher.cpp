/*
 * Turns one request's bytes into one reply line. handlePieces() parses the envelope, checks its
 * fields, waits on the ready gate where the module is gated, and then looks for a whole-module
 * handler before a single command's. Changes and whole modules go through runChange(), which asks
 * the ledger for an earlier reply and then takes the writer lock; plain and raw reads run without
 * that lock. Errors travel as exceptions and become failure replies in one place. The handler
 * tables have no lock, so registration has to be finished before requests are handled on other
 * threads.
 */
#include "halvornd/server/Dispatcher.h"

#include "halvornd/server/RequestError.h"
#include "halvornd/store/EntryWriter.h"
#include "halvornd/store/HeldWrites.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

void Dispatcher::add(const QString &module, const QString &cmd, Kind kind, Handler handler)
{
    // The raw slot stays empty, which is how handlePieces() tells this entry from one made by
    // addRaw(). Adding the same module and command again replaces the earlier entry.
    m_handlers.insert(module + QLatin1Char('/') + cmd, Entry{kind, std::move(handler), {}});
    m_knownModules.insert(module, true);
}

void Dispatcher::addRaw(const QString &module, const QString &cmd, RawHandler handler)
{
    m_handlers.insert(module + QLatin1Char('/') + cmd, Entry{Kind::Read, {}, std::move(handler)});
    m_knownModules.insert(module, true);
}

void Dispatcher::addModule(const QString &module, ModuleHandler handler, ModuleChanges changes)
{
    // A module added here is looked up before the single commands, so a command registered with
    // add() under the same module name is not reached.
    m_modules.insert(module, Module{std::move(handler), std::move(changes)});
    m_knownModules.insert(module, true);
}

void Dispatcher::setReadyGate(std::function<bool()> ready, const QStringList &modules)
{
    m_ready = std::move(ready);
    m_gatedModules = modules;
}

QByteArray Dispatcher::success(const QJsonValue &data)
{
    // QJsonObject keeps its keys sorted, so the line reads data, error, success, whatever the
    // order of the inserts. successReply() puts success first; a caller that compares bytes sees
    // the difference.
    QJsonObject reply;
    reply.insert(QStringLiteral("success"), true);
    // A successful reply always carries data: callers treat its absence as failure.
    reply.insert(QStringLiteral("data"), data.isNull() || data.isUndefined() ? QJsonValue(QJsonObject{{QStringLiteral("ok"), true}}) : data);
    reply.insert(QStringLiteral("error"), QJsonValue::Null);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray Dispatcher::successReply(QByteArrayView data)
{
    // The data is pasted in unchecked and has to be valid JSON already: [1] gives
    // {"success":true,"data":[1],"error":null} and a line feed.
    QByteArray reply;
    reply.reserve(successPrefix.size() + data.size() + successSuffix.size());
    reply += successPrefix;
    reply += data;
    reply += successSuffix;
    return reply;
}

QByteArray Dispatcher::failure(const QString &code, const QString &message)
{
    QJsonObject reply;
    reply.insert(QStringLiteral("success"), false);
    reply.insert(QStringLiteral("data"), QJsonValue::Null);
    reply.insert(QStringLiteral("error"), message);
    reply.insert(QStringLiteral("code"), code);
    return QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray Dispatcher::handle(const QByteArray &request)
{
    const QList<QByteArray> pieces = handlePieces(request);
    // A single piece is handed back as it is, sharing its bytes; only a reply in several pieces is
    // joined by copying.
    if (pieces.size() == 1)
        return pieces.first();
    QByteArray reply;
    // The sizes are added up first so that the joined reply is allocated once.
    qsizetype size = 0;
    for (const QByteArray &piece : pieces)
        size += piece.size();
    reply.reserve(size);
    for (const QByteArray &piece : pieces)
        reply += piece;
    return reply;
}

QJsonObject Dispatcher::envelopeOf(const QByteArray &body)
{
    // Bytes after the first line feed are ignored once what precedes it is a whole value.
    // The line is looked at in place, not copied: a request may be megabytes.
    QJsonParseError parseError{};
    QJsonDocument doc;
    const qsizetype nl = body.indexOf('\n');
    if (nl >= 0) {
        // The first line is tried alone, then the whole body if that fails. With {} followed by a
        // line feed and xx, the first try succeeds and xx is ignored; an object spread over
        // several lines fails at its first line and is parsed as a whole.
        doc = QJsonDocument::fromJson(QByteArray::fromRawData(body.constData(), nl), &parseError);
        if (parseError.error != QJsonParseError::NoError)
            doc = QJsonDocument::fromJson(body, &parseError);
    } else {
        doc = QJsonDocument::fromJson(body, &parseError);
    }
    const qsizetype parsed = nl >= 0 && parseError.error == QJsonParseError::NoError ? nl : body.size();
    if (!QByteArrayView(body.constData(), parsed).isValidUtf8())
        throw RequestError(QStringLiteral("bad_request"), QStringLiteral("Invalid UTF-8 in request"));
    if (parseError.error != QJsonParseError::NoError)
        throw RequestError(QStringLiteral("bad_request"),
                           QStringLiteral("Invalid JSON: %1 at byte %2").arg(parseError.errorString()).arg(parseError.offset));
    if (!doc.isObject())
        throw RequestError(QStringLiteral("bad_request"), QStringLiteral("Invalid request: expected a JSON object"));
    return doc.object();
}

QList<QByteArray> Dispatcher::handlePieces(const QByteArray &request)
{
    QElapsedTimer timer;
    timer.start();
    // A request refused before its module and cmd are known is logged under this question mark.
    QString name = QStringLiteral("?");
    auto log = [&](const QString &outcome) {
        if (requestLog)
            requestLog(QStringLiteral("req %1 %2ms %3").arg(name).arg(timer.elapsed()).arg(outcome));
    };
    const QString idTooLong = QStringLiteral("Invalid request: request_id longer than %1 bytes").arg(RequestLedger::maxIdBytes);
    try {
        // This looks at the raw bytes, so a request with an oversized id can be refused before the
        // cost of parsing it.
        if (RequestLedger::idSurelyTooLong(request))
            throw RequestError(QStringLiteral("bad_request"), idTooLong);
        const QJsonObject envelope = envelopeOf(request);
        const QJsonValue module = envelope.value(QStringLiteral("module"));
        const QJsonValue cmd = envelope.value(QStringLiteral("cmd"));
        if (!module.isString())
            throw RequestError(QStringLiteral("bad_request"), QStringLiteral("Invalid request: module missing or not text"));
        if (!cmd.isString())
            throw RequestError(QStringLiteral("bad_request"), QStringLiteral("Invalid request: cmd missing or not text"));
        const QJsonValue paramsValue = envelope.value(QStringLiteral("params"));
        // Absent and null params both pass and become an empty object below; text, a number or a
        // list is refused.
        if (!paramsValue.isUndefined() && !paramsValue.isNull() && !paramsValue.isObject())
            throw RequestError(QStringLiteral("bad_request"), QStringLiteral("Invalid request: params must be an object"));
        const QJsonObject params = paramsValue.toObject();
        name = module.toString() + QLatin1Char('/') + cmd.toString();
        // The gate may wait, so it is asked before an id is claimed or the writer lock taken: a
        // request held here keeps neither from others.
        if (m_ready && m_gatedModules.contains(module.toString()) && !m_ready())
            throw RequestError(QStringLiteral("not_ready"), QStringLiteral("Index not ready"));

        // An id that is absent or not text reads as empty, which runChange() takes as no id.
        const QString requestId = envelope.value(QStringLiteral("request_id")).toString();
        if (!RequestLedger::acceptsId(requestId))
            throw RequestError(QStringLiteral("bad_request"), idTooLong);
        if (auto mod = m_modules.constFind(module.toString()); mod != m_modules.constEnd()) {
            // The whole module runs under the writer lock, but only its
            // changes are remembered by id: a read repeated with the same
            // id (a retry inside a write) must see what holds now.
            const bool changes = mod->changes(cmd.toString(), params);
            // Filled in only when the handler runs. If runChange() returns an earlier reply
            // instead, it stays empty, and the log line says repeat.
            QString outcome;
            QByteArray line = runChange(changes ? requestId : QString(), [&]() -> std::pair<QByteArray, bool> {
                QJsonObject reply = mod->handler(cmd.toString(), params);
                const bool ok = reply.value(QStringLiteral("success")).toBool();
                // The module builds its own reply, so the promises of success() are made good
                // here: a success carries data, and the error key is present.
                if (ok && (reply.value(QStringLiteral("data")).isNull() || reply.value(QStringLiteral("data")).isUndefined()))
                    reply.insert(QStringLiteral("data"), QJsonObject{{QStringLiteral("ok"), true}});
                if (!reply.contains(QStringLiteral("error")))
                    reply.insert(QStringLiteral("error"), QJsonValue::Null);
                outcome = ok ? QStringLiteral("ok") : QStringLiteral("err ") + reply.value(QStringLiteral("code")).toString();
                // With ok false the reply still goes to the client but is not recorded under the
                // request id.
                return {QJsonDocument(reply).toJson(QJsonDocument::Compact) + '\n', ok};
            });
            log(outcome.isEmpty() ? QStringLiteral("ok (repeat)") : outcome);
            return {line};
        }
        auto it = m_handlers.constFind(name);
        if (it == m_handlers.constEnd()) {
            // The set of known modules separates a wrong module name from a wrong command in a
            // module that exists.
            if (!m_knownModules.contains(module.toString()))
                throw RequestError(QStringLiteral("unknown_module"), QStringLiteral("Unknown module: %1").arg(module.toString()));
            throw RequestError(QStringLiteral("unknown_command"), QStringLiteral("Unknown command: %1").arg(name));
        }
        // Raw entries are answered before the kind is looked at, without the writer lock or the
        // ledger, so a raw handler must only read.
        if (it->raw) {
            QList<QByteArray> reply = it->raw(params);
            log(QStringLiteral("ok"));
            return reply;
        }
        if (it->kind == Kind::Change) {
            // Tells a change made now from a remembered reply, for the log only.
            bool ran = false;
            QByteArray line = runChange(requestId, [&]() -> std::pair<QByteArray, bool> {
                ran = true;
                return {success(it->handler(params)), true};
            });
            log(ran ? QStringLiteral("ok") : QStringLiteral("ok (repeat)"));
            return {line};
        }
        // Reads take no lock here, so several may run this handler at once, also beside a change.
        const QJsonValue data = it->handler(params);
        log(QStringLiteral("ok"));
        return {success(data)};
    } catch (const RequestError &e) {
        // RequestError has to be caught ahead of std::exception, its base: there the reply would
        // be io_error with the bare text "request error" in place of its own code and message.
        log(QStringLiteral("err ") + e.code());
        return {failure(e.code(), e.message())};
    } catch (const FileChanged &e) {
        // A file kept changing under a change that does not retry itself.
        log(QStringLiteral("err conflict"));
        // The reply names the file without its folder.
        return {failure(QStringLiteral("conflict"), QStringLiteral("File changed on disk during update: %1")
                                                        .arg(QFileInfo(e.path).fileName()))};
    } catch (const std::exception &e) {
        log(QStringLiteral("err io_error"));
        return {failure(QStringLiteral("io_error"), QString::fromUtf8(e.what()))};
    }
}

QByteArray Dispatcher::runChange(const QString &requestId, const std::function<std::pair<QByteArray, bool>()> &change)
{
    // The claim is declared before the lock and so outlives it: the writer lock is released first,
    // then the claim ends, also when the change throws.
    std::optional<RequestLedger::Claim> claim;
    if (!requestId.isEmpty()) {
        // A repeat of a change already made gets that change's reply.
        if (std::optional<QByteArray> first = m_ledger.claim(requestId))
            return *first;
        claim.emplace(m_ledger, requestId);
    }
    // Taken after the ledger has been asked, so a repeat that gets its remembered reply does not
    // take the writer lock.
    std::lock_guard lock(m_writer);
    // A write of the change held by a folder that does not answer gives the
    // lock up while it waits (HeldWrites).
    const HeldWrites::Holding holding(m_writer);
    // The client gave up waiting (a stall, its time limit) before the change
    // began: it is left undone, so that trying it again does not make it twice.
    if (clientGone && clientGone())
        throw RequestError(QStringLiteral("client_gone"), QStringLiteral("The client left before the change began"));
    // An exception from the change skips succeeded() and is turned into a failure reply by
    // handlePieces().
    auto [reply, ok] = change();
    if (ok && claim)
        claim->succeeded(reply);
    return reply;
}
