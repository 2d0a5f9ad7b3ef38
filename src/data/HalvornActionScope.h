#pragma once

#include "data/HalvornWriteScope.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// The writes of one action the user starts on items picked in a list: a
// row's complete toggle, a reorder, a context menu's entry, a bulk action on
// a selection. The action is known by its name and its items; its writes go
// out in a HalvornWriteScope whose key stays the same while the action's
// last try went unanswered, so the same action on the same items tried again
// after a time-out repeats its request ids and halvornd answers the repeat
// with the first outcome instead of making the change twice (completing a
// repeating task twice, toggling back). A try that was answered, any answered
// action on one of the same items, and a quarter of an hour without a try
// end it: the next such action is a new one with new ids.
//
// Inside a scope already open on the thread (a form's action, a bulk action
// around its items' writes) it does nothing: the outer action's ids cover
// its writes.
class HalvornActionScope
{
public:
    HalvornActionScope(const QString &action, QStringList items);
    ~HalvornActionScope();
    HalvornActionScope(const HalvornActionScope &) = delete;
    HalvornActionScope &operator=(const HalvornActionScope &) = delete;

    // A request of this action went out and no answer came (false inside an
    // outer scope, which keeps that to itself).
    bool unanswered() const { return m_scope && m_scope->unanswered(); }

    // One write job and how it ended: `unanswered` when a request of it went
    // out and no answer came, so that halvornd may still carry it out.
    struct Result
    {
        bool ok = false;
        bool unanswered = false;
    };
    // Runs `write` (on the calling thread) and tells whether any action it
    // made went unanswered: what a screen needs to say "may still be made"
    // instead of "was not made".
    static Result track(const std::function<bool()> &write);

    // How long an unanswered action's key is kept for a retry.
    static constexpr std::chrono::minutes keep{15};
    // Forgets every kept key (tests).
    static void clear();

private:
    QString m_signature;
    QStringList m_items;
    std::optional<HalvornWriteScope> m_scope;
};
