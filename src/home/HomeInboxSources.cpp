/*
 * Holds one process-wide provider behind a mutex and passes reads and reorders on to it. Each call
 * copies the callback it needs under the lock and runs it after release, so a slow callback holds
 * up no other caller and may itself call setProvider().
 */
#include "home/HomeInboxSources.h"

#include <mutex>

namespace {
std::mutex &providerMutex()
{
    static std::mutex mutex;
    return mutex;
}

HomeInboxSources::Provider &currentProvider()
{
    static HomeInboxSources::Provider provider;
    return provider;
}
} // namespace

void HomeInboxSources::setProvider(Provider provider)
{
    std::lock_guard lock(providerMutex());
    currentProvider() = std::move(provider);
}

void HomeInboxSources::resetProvider()
{
    setProvider(Provider{});
}

QList<HomeInboxSource> HomeInboxSources::enabledSources()
{
    std::function<QList<HomeInboxSource>()> read;
    {
        std::lock_guard lock(providerMutex());
        read = currentProvider().enabledSources;
    }
    if (!read)
        return {HomeInboxSource::gtdInbox()};
    return read();
}

void HomeInboxSources::reorderSources(const QStringList &ids)
{
    std::function<void(const QStringList &)> reorder;
    {
        std::lock_guard lock(providerMutex());
        reorder = currentProvider().reorderSources;
    }
    if (reorder)
        reorder(ids);
}

std::optional<QStringList> HomeInboxSources::reorderedIds(const QStringList &ids, const QString &from, const QString &to)
{
    const qsizetype i = ids.indexOf(from);
    const qsizetype j = ids.indexOf(to);
    if (i < 0 || j < 0)
        return std::nullopt;
    QStringList order = ids;
    const QString moved = order.takeAt(i);
    // j dates from before the removal, so the moved id lands on the target's old index: in A B C,
    // A onto C gives B C A, and C onto A gives C A B.
    order.insert(j, moved);
    return order;
}
