#include "data/HalvornWriteScope.h"

#include "data/NewRecordId.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QObject>
#include <QVariant>

namespace {

thread_local HalvornWriteScope *t_scope = nullptr;

// The dynamic property that holds a form's action key.
constexpr const char *keyProperty = "_halvornWriteKey";

} // namespace

HalvornWriteScope::HalvornWriteScope(QString key) : m_key(std::move(key)), m_outer(t_scope)
{
    t_scope = this;
}

HalvornWriteScope::~HalvornWriteScope()
{
    t_scope = m_outer;
}

HalvornWriteScope::Outside::Outside() : m_suspended(t_scope)
{
    t_scope = nullptr;
}

HalvornWriteScope::Outside::~Outside()
{
    t_scope = m_suspended;
}

QString HalvornWriteScope::newKey()
{
    return NewRecordId::make();
}

QString HalvornWriteScope::keyOf(QObject *owner)
{
    QString key = owner->property(keyProperty).toString();
    if (key.isEmpty()) {
        key = newKey();
        owner->setProperty(keyProperty, key);
    }
    return key;
}

void HalvornWriteScope::actionSucceeded(QObject *owner)
{
    owner->setProperty(keyProperty, QVariant());
}

void HalvornWriteScope::stamp(QJsonObject &envelope)
{
    HalvornWriteScope *scope = t_scope;
    if (!scope)
        return;
    // The content decides the id together with the key: a retry of the same
    // input repeats it, an edited input does not. Not the request's place in
    // the action: a retry that leaves out the steps answered before sends
    // the rest at other places, and they must still be recognised. The count
    // keeps two requests of the same content in one action apart.
    envelope.remove(QStringLiteral("request_id"));
    const QByteArray content = QJsonDocument(envelope).toJson(QJsonDocument::Compact);
    const QByteArray digest = QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex().left(16);
    const int occurrence = ++scope->m_sent[digest];
    envelope.insert(QStringLiteral("request_id"),
                    QStringLiteral("%1-%2-%3").arg(scope->m_key).arg(occurrence).arg(QString::fromLatin1(digest)));
}

void HalvornWriteScope::noteUnanswered()
{
    if (t_scope)
        t_scope->m_unanswered = true;
}

QString HalvornWriteScope::currentKey()
{
    return t_scope ? t_scope->m_key : QString();
}
