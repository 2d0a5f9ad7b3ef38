#include "data/sections/IndexLease.h"

IndexLease::IndexLease()
    : m_state(std::make_shared<State>())
{
}

bool IndexLease::acquire() const
{
    std::lock_guard guard(m_state->mutex);
    if (m_state->revoked)
        return false;
    ++m_state->holders;
    return true;
}

void IndexLease::release() const
{
    std::lock_guard guard(m_state->mutex);
    --m_state->holders;
    m_state->released.notify_all();
}

void IndexLease::revoke() const
{
    std::unique_lock lock(m_state->mutex);
    m_state->revoked = true;
    m_state->released.wait(lock, [this] { return m_state->holders == 0; });
}
