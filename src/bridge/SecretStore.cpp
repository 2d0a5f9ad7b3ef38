// libsecret's GLib headers must come before Qt's, which define "signals".
#include <libsecret/secret.h>

#include "bridge/SecretStore.h"

#include "platform/DescriptorLimit.h"

#include <cerrno>
#include <cstring>
#include <mutex>

namespace {
// Items of other programs with the same attribute names match too.
const SecretSchema *internetSchema()
{
    static const SecretSchema schema = {
        "org.halvorn.InternetPassword", SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"server", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"protocol", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"port", SECRET_SCHEMA_ATTRIBUTE_INTEGER},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

const SecretSchema *genericSchema()
{
    static const SecretSchema schema = {
        "org.halvorn.GenericPassword", SECRET_SCHEMA_DONT_MATCH_NAME,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return &schema;
}

// Descriptors a call may open at once: its context's wake-up, and the
// session bus connection with what its first use opens.
constexpr long descriptorsPerCall = 8;

// One call at a time: the room one call found is not counted twice.
std::mutex callMutex;

// A found password as text; one that is not UTF-8 counts as none.
std::optional<QString> takePassword(gchar *password, GError *error)
{
    if (error)
        g_error_free(error);
    if (!password)
        return std::nullopt;
    std::optional<QString> result;
    if (g_utf8_validate(password, -1, nullptr))
        result = QString::fromUtf8(password);
    secret_password_free(password);
    return result;
}

bool finish(gboolean stored, GError *error, QString *message)
{
    if (error) {
        if (message)
            *message = QString::fromUtf8(error->message);
        g_error_free(error);
    }
    return stored;
}
}

bool SecretStore::roomForCall(QString *why)
{
    const long limit = DescriptorLimit::current();
    if (limit < 0)
        return true;
    const long open = DescriptorLimit::openNow(limit);
    if (open >= 0 && limit - open >= descriptorsPerCall)
        return true;
    if (why)
        *why = QString::fromLocal8Bit(std::strerror(EMFILE));
    return false;
}

QList<QMap<QString, QString>> SecretStore::internetItems(const QString &protocol)
{
    QList<QMap<QString, QString>> items;
    const std::lock_guard lock(callMutex);
    if (!roomForCall())
        return items;
    GError *error = nullptr;
    const QByteArray protocolText = protocol.toUtf8();
    // A search fails as a whole when an item it found is deleted before its
    // attributes are read; another search then gives the current items.
    GList *found = nullptr;
    for (int attempt = 0; attempt < 5; ++attempt) {
        found = secret_password_search_sync(internetSchema(), SECRET_SEARCH_ALL, nullptr, &error,
                                            "protocol", protocolText.constData(), nullptr);
        if (!error)
            break;
        g_clear_error(&error);
    }
    for (GList *node = found; node; node = node->next) {
        GHashTable *attributes = secret_retrievable_get_attributes(SECRET_RETRIEVABLE(node->data));
        QMap<QString, QString> item;
        GHashTableIter iter;
        gpointer key = nullptr;
        gpointer value = nullptr;
        g_hash_table_iter_init(&iter, attributes);
        while (g_hash_table_iter_next(&iter, &key, &value))
            item.insert(QString::fromUtf8(static_cast<const char *>(key)),
                        QString::fromUtf8(static_cast<const char *>(value)));
        g_hash_table_unref(attributes);
        items.append(item);
    }
    g_list_free_full(found, g_object_unref);
    return items;
}

std::optional<QString> SecretStore::internetPassword(const QString &server, const QString &account,
                                                     const QString &protocol)
{
    const std::lock_guard lock(callMutex);
    if (!roomForCall())
        return std::nullopt;
    GError *error = nullptr;
    gchar *password = secret_password_lookup_sync(internetSchema(), nullptr, &error,
                                                  "server", server.toUtf8().constData(),
                                                  "account", account.toUtf8().constData(),
                                                  "protocol", protocol.toUtf8().constData(), nullptr);
    return takePassword(password, error);
}

std::optional<QString> SecretStore::genericPassword(const QString &service, const QString &account)
{
    const std::lock_guard lock(callMutex);
    if (!roomForCall())
        return std::nullopt;
    GError *error = nullptr;
    gchar *password = secret_password_lookup_sync(genericSchema(), nullptr, &error,
                                                  "service", service.toUtf8().constData(),
                                                  "account", account.toUtf8().constData(), nullptr);
    return takePassword(password, error);
}

bool SecretStore::storeInternetPassword(const QString &server, const QString &account, const QString &protocol,
                                        int port, const QString &password, QString *message)
{
    const std::lock_guard lock(callMutex);
    if (!roomForCall(message))
        return false;
    GHashTable *attributes = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_free);
    g_hash_table_insert(attributes, g_strdup("server"), g_strdup(server.toUtf8().constData()));
    g_hash_table_insert(attributes, g_strdup("account"), g_strdup(account.toUtf8().constData()));
    g_hash_table_insert(attributes, g_strdup("protocol"), g_strdup(protocol.toUtf8().constData()));
    if (port >= 0)
        g_hash_table_insert(attributes, g_strdup("port"), g_strdup_printf("%d", port));
    GError *error = nullptr;
    const QByteArray label = (account + QLatin1Char('@') + server).toUtf8();
    const gboolean stored = secret_password_storev_sync(internetSchema(), attributes, SECRET_COLLECTION_DEFAULT,
                                                        label.constData(), password.toUtf8().constData(),
                                                        nullptr, &error);
    g_hash_table_unref(attributes);
    return finish(stored, error, message);
}

bool SecretStore::storeGenericPassword(const QString &service, const QString &account, const QString &password,
                                       QString *message)
{
    const std::lock_guard lock(callMutex);
    if (!roomForCall(message))
        return false;
    GError *error = nullptr;
    const QByteArray label = (service + QLatin1Char('/') + account).toUtf8();
    const gboolean stored = secret_password_store_sync(genericSchema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                                                       password.toUtf8().constData(), nullptr, &error,
                                                       "service", service.toUtf8().constData(),
                                                       "account", account.toUtf8().constData(), nullptr);
    return finish(stored, error, message);
}

void SecretStore::clearInternetPassword(const QString &server, const QString &account, const QString &protocol)
{
    const std::lock_guard lock(callMutex);
    if (!roomForCall())
        return;
    GError *error = nullptr;
    secret_password_clear_sync(internetSchema(), nullptr, &error, "server", server.toUtf8().constData(),
                               "account", account.toUtf8().constData(), "protocol",
                               protocol.toUtf8().constData(), nullptr);
    if (error)
        g_error_free(error);
}

void SecretStore::clearGenericPassword(const QString &service, const QString &account)
{
    const std::lock_guard lock(callMutex);
    if (!roomForCall())
        return;
    GError *error = nullptr;
    secret_password_clear_sync(genericSchema(), nullptr, &error, "service", service.toUtf8().constData(),
                               "account", account.toUtf8().constData(), nullptr);
    if (error)
        g_error_free(error);
}
