#pragma once

#include "halvornd/server/Params.h"
#include "platform/RequestLedger.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <mutex>

// The request table: (module, cmd) -> handler. Parses the envelope, runs the
// handler and writes the reply envelope. Reads may run in parallel; every
// change handler (and the config module) runs under the one writer lock.
//
// A change is never made twice for one request id (the envelope's optional
// "request_id"): a repeat gets the first success's reply. A read is always
// answered afresh, id or not. A change whose client has gone by the time it
// would begin is not begun (clientGone).
class Dispatcher
{
public:
    enum class Kind { Read, Change };
    using Handler = std::function<QJsonValue(const QJsonObject &params)>;
    // A whole module served by one callable (the config module).
    using ModuleHandler = std::function<QJsonObject(const QString &cmd, const QJsonObject &params)>;
    // Whether a module's request changes something (as opposed to only reading).
    using ModuleChanges = std::function<bool(const QString &cmd, const QJsonObject &params)>;

    void add(const QString &module, const QString &cmd, Kind kind, Handler handler);
    // A command served by a member function that takes the request's parameters.
    template<typename T>
    void add(const QString &module, const QString &cmd, Kind kind, T *object, QJsonObject (T::*method)(const Params &))
    {
        add(module, cmd, kind, [object, method](const QJsonObject &params) -> QJsonValue {
            return (object->*method)(Params(params));
        });
    }
    // A read that writes its whole reply line itself (see successReply), so
    // large data is never copied into an envelope; the reply may come in
    // pieces, sent one after the other.
    using RawHandler = std::function<QList<QByteArray>(const QJsonObject &params)>;
    void addRaw(const QString &module, const QString &cmd, RawHandler handler);
    void addModule(const QString &module, ModuleHandler handler, ModuleChanges changes);
    // Requests of a gated module first wait on `ready` (true once the model is
    // built); a gate that stays shut answers not_ready.
    void setReadyGate(std::function<bool()> ready, const QStringList &modules);

    // One request's bytes in, one reply line out.
    QByteArray handle(const QByteArray &request);
    // The same reply line in the pieces a raw handler made of it.
    QList<QByteArray> handlePieces(const QByteArray &request);

    // One line per request when set (verbose log).
    std::function<void(const QString &line)> requestLog;
    // Whether the client of the request being handled has stopped waiting
    // for its reply; none: clients always wait.
    std::function<bool()> clientGone;

    std::mutex &writerLock() { return m_writer; }

    static QByteArray success(const QJsonValue &data);
    // The success reply around data already serialised (a non-null value).
    static QByteArray successReply(QByteArrayView data);
    static constexpr QByteArrayView successPrefix{"{\"success\":true,\"data\":"};
    static constexpr QByteArrayView successSuffix{",\"error\":null}\n"};
    // The envelope of success() around its data, in that reply's key order.
    static constexpr QByteArrayView sortedSuccessPrefix{"{\"data\":"};
    static constexpr QByteArrayView sortedSuccessSuffix{",\"error\":null,\"success\":true}\n"};
    static QByteArray failure(const QString &code, const QString &message);
    // The request's JSON object; RequestError (bad_request) when the bytes
    // are not UTF-8 or not one JSON object.
    static QJsonObject envelopeOf(const QByteArray &body);

private:
    // Runs `change` (which gives its reply and whether it succeeded) under
    // the writer lock, once per request id.
    QByteArray runChange(const QString &requestId, const std::function<std::pair<QByteArray, bool>()> &change);

    struct Entry {
        Kind kind;
        Handler handler;
        RawHandler raw;
    };
    QHash<QString, Entry> m_handlers; // "module/cmd"
    struct Module {
        ModuleHandler handler;
        ModuleChanges changes;
    };
    QHash<QString, Module> m_modules;
    QHash<QString, bool> m_knownModules;
    std::function<bool()> m_ready;
    QStringList m_gatedModules;
    std::mutex m_writer;
    RequestLedger m_ledger;
};
