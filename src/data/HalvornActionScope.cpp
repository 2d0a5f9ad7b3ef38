#include "data/HalvornActionScope.h"

#include <QHash>

#include <algorithm>
#include <mutex>

namespace {

using Clock = std::chrono::steady_clock;

// The keys of actions whose last try went unanswered, by signature.
struct Kept
{
    QString key;
    QStringList items;
    Clock::time_point at;
};

struct KeptActions
{
    std::mutex lock;
    QHash<QString, Kept> bySignature;
};

KeptActions &keptActions()
{
    static KeptActions kept;
    return kept;
}

// At most this many kept actions; the oldest go first.
constexpr qsizetype keptCapacity = 512;

// Set by an outermost action that went unanswered, read by track().
thread_local bool t_unanswered = false;

QStringList sortedItems(QStringList items)
{
    items.removeAll(QString());
    std::sort(items.begin(), items.end());
    items.removeDuplicates();
    return items;
}

// The action's name and its items in a fixed order, so that a selection
// picked in another order is the same action.
QString signatureOf(const QString &action, const QStringList &items)
{
    return action + QLatin1Char('\n') + items.join(QLatin1Char('\n'));
}

// The kept key of a signature, while it is kept; new otherwise.
QString takeKey(const QString &signature)
{
    KeptActions &k = keptActions();
    std::lock_guard guard(k.lock);
    const auto it = k.bySignature.constFind(signature);
    if (it != k.bySignature.cend() && Clock::now() - it->at < HalvornActionScope::keep)
        return it->key;
    return HalvornWriteScope::newKey();
}

void keepKey(const QString &signature, const QString &key, const QStringList &items)
{
    KeptActions &k = keptActions();
    std::lock_guard guard(k.lock);
    k.bySignature.insert(signature, Kept{key, items, Clock::now()});
    while (k.bySignature.size() > keptCapacity) {
        auto oldest = std::min_element(k.bySignature.begin(), k.bySignature.end(),
                                       [](const Kept &a, const Kept &b) { return a.at < b.at; });
        k.bySignature.erase(oldest);
    }
}

// An answer came for an action on these items: the actions kept for any of
// them are over (one that halvornd carried out late now shows in the lists,
// and doing it again is a new action).
void forgetItems(const QString &signature, const QStringList &items)
{
    KeptActions &k = keptActions();
    std::lock_guard guard(k.lock);
    k.bySignature.remove(signature);
    k.bySignature.removeIf([&items](const QHash<QString, Kept>::iterator it) {
        return std::any_of(items.cbegin(), items.cend(),
                           [&it](const QString &item) { return it->items.contains(item); });
    });
}

} // namespace

HalvornActionScope::HalvornActionScope(const QString &action, QStringList items)
{
    if (!HalvornWriteScope::currentKey().isEmpty())
        return;
    m_items = sortedItems(std::move(items));
    // An action on no known item cannot be told from another: always new.
    m_signature = m_items.isEmpty() ? QString() : signatureOf(action, m_items);
    m_scope.emplace(m_signature.isEmpty() ? HalvornWriteScope::newKey() : takeKey(m_signature));
}

HalvornActionScope::~HalvornActionScope()
{
    if (!m_scope)
        return;
    const bool unanswered = m_scope->unanswered();
    const QString key = HalvornWriteScope::currentKey();
    m_scope.reset();
    if (m_signature.isEmpty()) {
        t_unanswered = t_unanswered || unanswered;
    } else if (unanswered) {
        t_unanswered = true;
        keepKey(m_signature, key, m_items);
    } else {
        forgetItems(m_signature, m_items);
    }
}

HalvornActionScope::Result HalvornActionScope::track(const std::function<bool()> &write)
{
    const bool outer = t_unanswered;
    t_unanswered = false;
    Result result;
    result.ok = write();
    result.unanswered = t_unanswered;
    t_unanswered = outer || result.unanswered;
    return result;
}

void HalvornActionScope::clear()
{
    KeptActions &k = keptActions();
    std::lock_guard guard(k.lock);
    k.bySignature.clear();
}
